// The line icons as drawings: their paths read once from the SVG files, and the pixel-snapped
// geometry an icon is drawn with at a size, so that every size shows the same visual stroke and a
// whole number of pixels in width.

/// The icon sizes: height and stroke width in px.
export const iconSizes = Object.freeze({
  large: { height: 13.8, stroke: 1.25 },
  medium: { height: 12.5, stroke: 1.35 },
  small: { height: 9.5, stroke: 1.07 },
  micro: { height: 6, stroke: 1.35 },
});

/// One of the icon sizes.
export type IconSize = keyof typeof iconSizes;

/// The drawing area's top and height in the 128-unit box, and the files' stroke width.
export const drawingTop = 28;
export const drawingHeight = 72;
export const fileStroke = 8;

/// A box: left, top, right, bottom.
export type Box = [number, number, number, number];

/// One path of an icon as read from its file.
export type IconPath = {
  d: string;
  cap: string;
  join: string;
  /// Its stroke width over the icon's.
  weight: number;
  fill: string | null;
  dash: string | null;
  box: Box;
  /// A straight horizontal line (or lines) with butt caps, which adds no width at its ends.
  isFlatLine: boolean;
};

const attributePattern = /([\w-]+)="([^"]*)"/g;

function attributesOf(text: string): Record<string, string> {
  const out: Record<string, string> = {};
  for (const [, name, value] of text.matchAll(attributePattern)) out[name] = value;
  return out;
}

const bezierSteps = 32;

/// The bounding box of path data (absolute and relative M, L, H, V, C, Q, Z) and whether it only
/// draws horizontal lines.
export function pathBox(d: string): { box: Box; isHorizontal: boolean } {
  const tokens = d.match(/[MLHVCQZmlhvcqz]|-?(?:\d+\.?\d*|\.\d+)(?:e-?\d+)?/g) ?? [];
  let x0 = Infinity;
  let y0 = Infinity;
  let x1 = -Infinity;
  let y1 = -Infinity;
  let isHorizontal = true;
  const add = (x: number, y: number) => {
    x0 = Math.min(x0, x);
    y0 = Math.min(y0, y);
    x1 = Math.max(x1, x);
    y1 = Math.max(y1, y);
  };
  let x = 0;
  let y = 0;
  let startX = 0;
  let startY = 0;
  let command = "M";
  let i = 0;
  const next = () => Number(tokens[i++]);
  while (i < tokens.length) {
    if (/[a-zA-Z]/.test(tokens[i])) command = tokens[i++];
    const isRelative = command === command.toLowerCase();
    const ox = isRelative ? x : 0;
    const oy = isRelative ? y : 0;
    switch (command.toUpperCase()) {
      case "M":
        x = ox + next();
        y = oy + next();
        startX = x;
        startY = y;
        add(x, y);
        command = isRelative ? "l" : "L";
        break;
      case "L": {
        const nx = ox + next();
        const ny = oy + next();
        if (ny !== y) isHorizontal = false;
        x = nx;
        y = ny;
        add(x, y);
        break;
      }
      case "H":
        x = ox + next();
        add(x, y);
        break;
      case "V":
        y = oy + next();
        isHorizontal = false;
        add(x, y);
        break;
      case "C":
      case "Q": {
        const count = command.toUpperCase() === "C" ? 3 : 2;
        const points: [number, number][] = [[x, y]];
        for (let k = 0; k < count; k++) points.push([ox + next(), oy + next()]);
        isHorizontal = false;
        for (let s = 1; s <= bezierSteps; s++) {
          const t = s / bezierSteps;
          let level = points;
          while (level.length > 1)
            level = level.slice(1).map((p, k) => [level[k][0] + (p[0] - level[k][0]) * t, level[k][1] + (p[1] - level[k][1]) * t]);
          add(level[0][0], level[0][1]);
        }
        [x, y] = points[points.length - 1];
        break;
      }
      case "Z":
        if (startY !== y || startX !== x) isHorizontal = isHorizontal && startY === y;
        x = startX;
        y = startY;
        break;
      default:
        i++;
    }
  }
  return { box: [x0, y0, x1, y1], isHorizontal };
}

function circlePath(cx: number, cy: number, r: number): string {
  return `M${cx - r} ${cy}C${cx - r} ${cy - r * 0.5523} ${cx - r * 0.5523} ${cy - r} ${cx} ${cy - r}C${cx + r * 0.5523} ${cy - r} ${cx + r} ${cy - r * 0.5523} ${cx + r} ${cy}C${cx + r} ${cy + r * 0.5523} ${cx + r * 0.5523} ${cy + r} ${cx} ${cy + r}C${cx - r * 0.5523} ${cy + r} ${cx - r} ${cy + r * 0.5523} ${cx - r} ${cy}Z`;
}

function rectPath(x: number, y: number, w: number, h: number, r: number): string {
  if (r <= 0) return `M${x} ${y}H${x + w}V${y + h}H${x}Z`;
  const k = r * 0.4477;
  return (
    `M${x + r} ${y}H${x + w - r}C${x + w - k} ${y} ${x + w} ${y + k} ${x + w} ${y + r}V${y + h - r}` +
    `C${x + w} ${y + h - k} ${x + w - k} ${y + h} ${x + w - r} ${y + h}H${x + r}C${x + k} ${y + h} ${x} ${y + h - k} ${x} ${y + h - r}` +
    `V${y + r}C${x} ${y + k} ${x + k} ${y} ${x + r} ${y}Z`
  );
}

/// The paths of an icon file, each with its cap, join, weight and measured box.
export function readIcon(svg: string): IconPath[] {
  const root = attributesOf(/<svg\b([^>]*)>/.exec(svg)?.[1] ?? "");
  const iconStroke = Number(root["stroke-width"] ?? fileStroke);
  const out: IconPath[] = [];
  for (const [, tag, text] of svg.matchAll(/<(path|circle|rect)\b([^>]*?)\/?>/g)) {
    const a = attributesOf(text);
    const n = (name: string) => Number(a[name] ?? 0);
    const d =
      tag === "path"
        ? a.d
        : tag === "circle"
          ? circlePath(n("cx"), n("cy"), n("r"))
          : rectPath(n("x"), n("y"), n("width"), n("height"), n("rx"));
    const cap = a["stroke-linecap"] ?? root["stroke-linecap"] ?? "butt";
    const { box, isHorizontal } = pathBox(d);
    out.push({
      d,
      cap,
      join: a["stroke-linejoin"] ?? root["stroke-linejoin"] ?? "round",
      weight: Number(a["stroke-width"] ?? iconStroke) / iconStroke,
      fill: a.fill ?? null,
      dash: a["stroke-dasharray"] ?? null,
      box,
      isFlatLine: tag === "path" && isHorizontal && cap === "butt",
    });
  }
  return out;
}

/// How an icon is drawn: its element's size in px and its view box, and each path's stroke.
export type IconDrawing = {
  width: number;
  height: number;
  viewBox: string;
  /// The stroke width in drawing units.
  stroke: number;
  paths: (IconPath & { strokeWidth: number })[];
};

/// The pixel-snapped drawing of an icon's paths at a size.
export function drawIcon(paths: readonly IconPath[], size: IconSize, scale = 1, weight = 1): IconDrawing {
  const metrics = iconSizes[size];
  const height = metrics.height * scale;
  const strokePx = metrics.stroke * weight;
  const unit = (height - strokePx) / drawingHeight;
  const stroke = strokePx / unit;
  let left = Infinity;
  let right = -Infinity;
  for (const path of paths) {
    const widen = path.isFlatLine ? 0 : (stroke * path.weight) / 2;
    left = Math.min(left, path.box[0] - widen);
    right = Math.max(right, path.box[2] + widen);
  }
  if (!Number.isFinite(left)) ((left = 0), (right = 0));
  const width = Math.max(1, Math.round((right - left) * unit));
  const extra = (width / unit - (right - left)) / 2;
  left -= extra;
  right += extra;
  const top = drawingTop - stroke / 2;
  return {
    width,
    height,
    viewBox: `${left} ${top} ${right - left} ${drawingHeight + stroke}`,
    stroke,
    paths: paths.map((path) => ({ ...path, strokeWidth: stroke * path.weight })),
  };
}
