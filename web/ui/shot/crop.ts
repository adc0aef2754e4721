// The crop of one screenshot picture: a scene's crop description measured on the page, rounded
// to the picture's pixels.

/// A box in the window's logical pixels.
export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/// An element's box and, where it is known, the part of the window its scrolling ancestors show
/// and its corner radii (top-left, top-right, bottom-right, bottom-left).
export type Measured = Box & { area?: Box; radii?: number[] };

/// What measuring needs of the page.
export interface Page {
  /// The border boxes of the elements a selector matches.
  boxes(selector: string, isContent: boolean): Measured[];
  width: number;
  height: number;
}

const isNumber = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);

function sides(margin: unknown): [number, number, number, number] {
  if (isNumber(margin)) return [margin, margin, margin, margin];
  if (Array.isArray(margin) && margin.length === 2 && margin.every(isNumber)) return [margin[0], margin[1], margin[0], margin[1]];
  if (Array.isArray(margin) && margin.length === 4 && margin.every(isNumber)) return margin as [number, number, number, number];
  return [0, 0, 0, 0];
}

function union(boxes: Box[]): Box {
  return {
    left: Math.min(...boxes.map((box) => box.left)),
    top: Math.min(...boxes.map((box) => box.top)),
    right: Math.max(...boxes.map((box) => box.right)),
    bottom: Math.max(...boxes.map((box) => box.bottom)),
  };
}

function boxOf(at: unknown[], page: Page, isContent: boolean, shown: unknown): { box: Box; parts: Measured[] } {
  if (at.every(isNumber)) {
    const [x, y, width, height] = at.length >= 4 ? at : [0, 0, at[0], at[1]];
    return { box: { left: Math.min(x, x + width), right: Math.max(x, x + width), top: y, bottom: y + Math.abs(height) }, parts: [] };
  }
  const cuts: Cut[] = [];
  const boxes = at.flatMap((selector) => {
    const found = typeof selector === "string" ? page.boxes(selector, isContent) : [];
    const sized = found.filter((box) => box.right > box.left && box.bottom > box.top);
    if (sized.length === 0) throw new Error("Crop at nothing: " + JSON.stringify(shown));
    for (const box of sized) {
      const sides = box.area ? cutOff(box, box.area) : [];
      if (sides.length > 0) cuts.push({ selector: String(selector), sides });
    }
    return sized;
  });
  if (cuts.length > 0) throw new Error(cutOffMessage(cuts, page));
  return { box: union(boxes), parts: boxes };
}

// Without a given radius, a corner follows an element's rounded corner there, one pixel wider so
// the picture keeps its edge; a margin at that corner leaves it square.
function cornersOf(box: Box, parts: readonly Measured[], margins: readonly number[]): number[] {
  const [top, right, bottom, left] = margins;
  const near = (a: number, b: number) => Math.abs(a - b) <= 0.5;
  const corners = [
    { x: "left", y: "top", isClear: top === 0 && left === 0 },
    { x: "right", y: "top", isClear: top === 0 && right === 0 },
    { x: "right", y: "bottom", isClear: bottom === 0 && right === 0 },
    { x: "left", y: "bottom", isClear: bottom === 0 && left === 0 },
  ] as const;
  return corners.map(({ x, y, isClear }, corner) => {
    if (!isClear) return 0;
    const part = parts.find((each) => near(each[x], box[x]) && near(each[y], box[y]));
    const radius = part?.radii?.[corner] ?? 0;
    return radius > 0 ? radius + 1 : 0;
  });
}

type Side = "top" | "right" | "bottom" | "left";
/// An element passing its visible area, by whole points per side.
export interface Cut {
  selector: string;
  sides: [Side, number][];
}

/// The sides by which a box passes its visible area by 1 px or more, rounded up.
export function cutOff(box: Box, area: Box): [Side, number][] {
  const passed: [Side, number][] = [
    ["top", area.top - box.top],
    ["right", box.right - area.right],
    ["bottom", box.bottom - area.bottom],
    ["left", area.left - box.left],
  ];
  return passed.filter(([, by]) => by >= 1).map(([side, by]) => [side, Math.ceil(by)]);
}

// Names every cut element and, when the window is too small, the size it needs.
function cutOffMessage(cuts: Cut[], page: Page): string {
  const told = cuts.map(
    ({ selector, sides }) => `${selector} is cut off at the ${sides.map(([side, by]) => `${side} by ${by} pt`).join(", ")}`,
  );
  const most = (side: Side) => Math.max(0, ...cuts.flatMap((cut) => cut.sides.filter(([each]) => each === side).map(([, by]) => by)));
  const [right, bottom] = [most("right"), most("bottom")];
  const hint = right > 0 || bottom > 0 ? ` (windowSize: at least ${page.width + right} × ${page.height + bottom})` : "";
  return told.join(", ") + hint;
}

/// The crop as left, top, width, height and the four corner radii, or null for the whole view.
export function cropOf(description: unknown, page: Page, scale = 1): number[] | null {
  const given =
    typeof description === "string" || Array.isArray(description) ? { at: description } : (description as Record<string, unknown> | null);
  if (!given || typeof given !== "object" || given.at === undefined || given.at === null) return null;
  const at = Array.isArray(given.at) ? given.at : [given.at];
  const { box, parts } = boxOf(at, page, given.box === "content", given.at);
  const margins = sides(given.margin ?? 0);
  const [top, right, bottom, left] = margins;
  const s = isNumber(scale) && scale > 0 ? scale : 1;
  const x0 = Math.ceil(Math.max(0, box.left - left) * s) / s;
  const y0 = Math.ceil(Math.max(0, box.top - top) * s) / s;
  const x1 = Math.floor(Math.min(page.width, box.right + right) * s) / s;
  const y1 = Math.floor(Math.min(page.height, box.bottom + bottom) * s) / s;
  const width = Math.max(0, x1 - x0);
  const height = Math.max(0, y1 - y0);
  const radius = given.radius;
  const radii = isNumber(radius)
    ? [radius, radius, radius, radius]
    : Array.isArray(radius) && radius.length === 4 && radius.every(isNumber)
      ? radius
      : cornersOf(box, parts, margins);
  const most = Math.min(width, height) / 2;
  return [x0, y0, width, height, ...radii.map((each) => Math.min(Math.max(0, each), most))];
}

/// One numbered marker as `take_screenshot` carries it.
export interface Mark {
  x: number;
  y: number;
  radius: number;
  number: string;
}

/// The scene's markers: at numbers (negative from the right or bottom edge) or at the centre of
/// an element inside its padding and border, moved by `offset` (dy upwards).
export function marksOf(marks: unknown, markRadius: unknown, page: Page): Mark[] {
  if (!Array.isArray(marks)) return [];
  const fallback = isNumber(markRadius) ? markRadius : 20;
  return marks.map((given: Record<string, unknown>) => {
    let x: number, y: number;
    if (Array.isArray(given.at) && given.at.length === 2 && given.at.every(isNumber)) {
      const [ax, ay] = given.at as number[];
      x = ax < 0 ? page.width + ax : ax;
      y = ay < 0 ? page.height + ay : ay;
    } else {
      const [box] = typeof given.at === "string" ? page.boxes(given.at, true) : [];
      if (!box) throw new Error("Mark at nothing: " + JSON.stringify(given.at));
      x = (box.left + box.right) / 2;
      y = (box.top + box.bottom) / 2;
    }
    const offset = Array.isArray(given.offset) && given.offset.every(isNumber) ? (given.offset as number[]) : [0, 0];
    const radius = isNumber(given.radius) ? given.radius : fallback;
    const number = given.number === undefined || given.number === null ? "" : String(given.number);
    return { x: x + (offset[0] ?? 0), y: y - (offset[1] ?? 0), radius, number };
  });
}
