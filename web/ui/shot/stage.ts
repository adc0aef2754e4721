// The scene's staging steps read into plain values, and the finding that needs only the text, so
// that a bad scene fails with its own message before anything on the page moves.

type Plain = Record<string, unknown>;

const recordOf = (value: unknown): Plain | null =>
  typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Plain) : null;
const occurrenceOf = (value: unknown): number => (typeof value === "number" && Number.isInteger(value) && value >= 1 ? value : 1);

/// Where to scroll: a heading path, or an occurrence of a text.
export type ScrollTarget = { titles: string[] } | { text: string; occurrence: number };

/// What to place: a range to select or a caret, and whether to draw it.
export interface Placing {
  text: string | null;
  occurrence: number;
  kind: "selection" | "after" | "before";
  show: boolean;
}

/// The scene's `scrollTo` and `scrollBy`.
export function scrollOf(scene: Plain): { to: ScrollTarget | null; by: number } {
  const by = scene.scrollBy ?? 0;
  if (typeof by !== "number" || !Number.isFinite(by)) throw new Error("scrollBy not a number: " + JSON.stringify(by));
  const value = scene.scrollTo;
  const own = recordOf(value);
  let to: ScrollTarget | null = null;
  if (typeof value === "string") to = { titles: [value] };
  else if (Array.isArray(value)) to = { titles: value.map(String) };
  else if (own && typeof own.text === "string") to = { text: own.text, occurrence: occurrenceOf(own.occurrence) };
  return { to, by };
}

/// The scene's `selection` or `caret`; the selection wins.
export function placingOf(scene: Plain): Placing | null {
  const selection = recordOf(scene.selection);
  if (selection && typeof selection.text === "string")
    return { text: selection.text, occurrence: occurrenceOf(selection.occurrence), kind: "selection", show: selection.show !== false };
  const caret = recordOf(scene.caret);
  if (!caret) return selection ? { text: null, occurrence: 1, kind: "selection", show: false } : null;
  const show = caret.show === true;
  for (const kind of ["after", "before"] as const)
    if (typeof caret[kind] === "string") return { text: caret[kind] as string, occurrence: occurrenceOf(caret.occurrence), kind, show };
  return { text: null, occurrence: 1, kind: "after", show };
}

/// The offset of an occurrence (counted from 1) of a text in the document.
export function find(doc: string, text: string, occurrence = 1): number {
  let at = -1;
  for (let left = occurrence; left > 0 && text !== ""; left--) {
    at = doc.indexOf(text, at + 1);
    if (at < 0) break;
  }
  if (at < 0) throw new Error("Text not found: " + text);
  return at;
}

/// The range a placing selects: the text for a selection, a caret before or after it.
export function rangeOf(doc: string, placing: Placing & { text: string }): { from: number; to: number } {
  const from = find(doc, placing.text, placing.occurrence);
  const end = from + placing.text.length;
  if (placing.kind === "selection") return { from, to: end };
  const at = placing.kind === "before" ? from : end;
  return { from: at, to: at };
}

/// The heading at the end of a path of titles, each found after the previous one.
export function headingAt(headings: readonly { title: string; from: number }[], titles: readonly string[]): number {
  let index = -1;
  for (const title of titles) {
    index = headings.findIndex((heading, at) => at > index && heading.title === title);
    if (index < 0) throw new Error("Heading not found: " + titles.join(" → "));
  }
  if (index < 0) throw new Error("Heading not found: " + titles.join(" → "));
  return headings[index].from;
}

/// Rounds of holding the line: each says whether it was steady. It ends once the page is ready and
/// the rounds have been steady for `steady` ms, when the user interrupts, or after `limit` ms.
export async function hold(options: {
  round: () => boolean;
  ready: () => boolean;
  isInterrupted: () => boolean;
  now: () => number;
  wait: () => Promise<void>;
  steady?: number;
  limit?: number;
}): Promise<void> {
  const { round, ready, isInterrupted, now, wait, steady = 300, limit = 50000 } = options;
  const start = now();
  let steadySince: number | null = null;
  while (!isInterrupted() && now() - start < limit) {
    if (!round()) steadySince = null;
    else steadySince ??= now();
    if (steadySince !== null && ready() && now() - steadySince >= steady) return;
    await wait();
  }
}

/// Where a held line's top sits below the scroller's top, in window pixels. In the page view the
/// line's page shows from its sheet's top edge; a later page hides the edge of the one above.
export function lineTarget(geometry: {
  page: { margin: number; padding: number; zoom: number; isFirst: boolean } | null;
  content: { padding: number; margin: number };
  border: number;
  by: number;
}): number {
  const { page, content, border, by } = geometry;
  if (page) return (page.margin + page.padding) * page.zoom - (page.isFirst ? 0 : 5) - by;
  return content.padding + content.margin - border - by;
}

/// The toolbar buttons a scene may show pressed.
export const toolbarNames: readonly string[] = [
  "outline",
  "save",
  "markdown",
  "page",
  "note",
  "format",
  "settings",
  "heading",
  "ordered",
  "bullet",
  "task",
  "table",
  "bold",
  "italic",
  "underline",
  "strikethrough",
  "highlight",
  "image",
  "link",
  "code",
  "new",
  "open",
  "saveCopy",
  "headingsMenu",
  "structuresMenu",
  "inlinesMenu",
  "insertsMenu",
  "viewsMenu",
];

/// Fails on a preset the theme engine does not have and on toolbar buttons it does not know, so
/// that a misspelt scene is told rather than pictured with the defaults.
export function checkLooks(
  scene: Plain,
  presets: { topBars: readonly string[]; palette: readonly string[]; tones: readonly string[] },
): void {
  const strips = Array.isArray(scene.toolbars) ? scene.toolbars.map(recordOf) : [];
  const looks = [recordOf(scene.appearance), ...strips];
  const families = { toolbar: presets.topBars, colors: presets.palette, tones: presets.tones };
  for (const look of looks) {
    if (!look) continue;
    for (const [key, names] of Object.entries(families)) {
      const name = look[key];
      if (name !== undefined && name !== null && !names.includes(String(name))) throw new Error("Unknown preset: " + String(name));
    }
  }
  const actives = [recordOf(scene.toolbar), ...strips].map((each) => recordOf(each?.active));
  const unknown = actives.flatMap((active) => Object.keys(active ?? {}).filter((name) => !toolbarNames.includes(name)));
  if (unknown.length > 0) throw new Error("Unknown toolbar buttons: " + unknown.join(", "));
}

/// A scene's drag: from an outline row or an editor grip, by [dx, dy] with dy upward.
export interface DragPlan {
  from: { outline: string } | { text: string; occurrence: number; handle: "border" | "column" | "row" };
  by: [number, number];
  drop: boolean;
  cursor: boolean;
}

/// The scene's `drag`, or null without one.
export function dragOf(scene: Plain): DragPlan | null {
  const drag = recordOf(scene.drag);
  if (!drag) return null;
  const from = recordOf(drag.from) ?? {};
  const given = Array.isArray(drag.by) ? drag.by : [];
  const by: [number, number] = [0, 1].map((at) => (typeof given[at] === "number" && Number.isFinite(given[at]) ? given[at] : 0)) as [
    number,
    number,
  ];
  const handle = from.handle === "border" || from.handle === "column" ? from.handle : "row";
  return {
    from:
      from.outline !== undefined
        ? { outline: String(from.outline) }
        : { text: typeof from.text === "string" ? from.text : "", occurrence: occurrenceOf(from.occurrence), handle },
    by,
    drop: drag.drop === true,
    cursor: drag.cursor !== false,
  };
}
