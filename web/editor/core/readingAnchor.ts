// The reading place kept across a view switch: the line at the top of the window stays where it was.
import type { EditorState } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";

/// Where the reader was: at the top, a line at a distance from the top or at a fraction of its
/// height above it, or just a scroll position.
export type ReadingAnchor =
  | { kind: "top" }
  | { kind: "line"; pos: number; offset: number }
  | { kind: "above"; pos: number; fraction: number }
  | { kind: "scroll"; top: number };

/// Whether a line can carry the reading place: not blank, a fence, a comment start, a table delimiter or an underline.
export function isAnchorLine(text: string): boolean {
  if (text.trim() === "") return false;
  const body = text.replace(/^[\s>]*/, "");
  if (body.startsWith("```") || body.startsWith("~~~") || body.startsWith("<!--")) return false;
  return !/^[|:\s-]*$/.test(text) && !/^[=\s]*$/.test(text);
}

// The document's top in the scroller's content coordinates.
function documentTop(view: EditorView): number {
  const scroller = view.scrollDOM;
  return view.documentTop - scroller.getBoundingClientRect().top + scroller.scrollTop;
}

/// Takes the reading anchor of a view.
export function takeAnchor(view: EditorView): ReadingAnchor {
  const scroller = view.scrollDOM;
  const top = scroller.scrollTop;
  if (top <= 0) return { kind: "top" };
  const height = scroller.clientHeight;
  const base = documentTop(view);
  const doc = view.state.doc;
  // Walked from the height map rather than the drawn viewport, which lags behind a scroll that
  // has not been handled yet.
  let block = view.lineBlockAtHeight(Math.max(0, top - base));
  let above: ReadingAnchor | null = null;
  while (block) {
    const blockTop = base + block.top;
    if (blockTop >= top + height) break;
    if (block.height >= 1 && isAnchorLine(doc.lineAt(block.from).text)) {
      if (blockTop >= top) return { kind: "line", pos: block.from, offset: blockTop - top };
      above = { kind: "above", pos: block.from, fraction: (top - blockTop) / block.height };
    }
    if (block.to >= doc.length) break;
    block = view.lineBlockAt(block.to + 1);
  }
  return above ?? { kind: "scroll", top };
}

/// The scroll position that puts the anchor back.
export function anchorTarget(view: EditorView, anchor: ReadingAnchor): number {
  if (anchor.kind === "top") return 0;
  if (anchor.kind === "scroll") return anchor.top;
  const pos = Math.min(anchor.pos, view.state.doc.length);
  const block = view.lineBlockAt(view.state.doc.lineAt(pos).from);
  const blockTop = documentTop(view) + block.top;
  return anchor.kind === "line" ? blockTop - anchor.offset : blockTop + anchor.fraction * block.height;
}

const frame = () => new Promise<void>((done) => requestAnimationFrame(() => done()));

/// Puts the anchor back and holds it while the new view settles: heights are only estimates
/// until the view has measured the lines it draws, and a busy page can change them for many
/// frames. It lets go once the place has held for a while, when the reader scrolls, clicks or
/// types, or when the selection or text changes (a find, a jump, a command moves the place on).
/// The top needs nothing: nothing above it can grow, and putting it back would undo a scroll made
/// meanwhile.
/// `since` is the state the place was taken for; a later selection or text lets go at once.
export async function restoreAnchor(view: EditorView, anchor: ReadingAnchor, since: EditorState = view.state): Promise<void> {
  if (anchor.kind === "top") return;
  const { selection, doc } = since;
  let isTaken = false;
  const take = () => void (isTaken = true);
  const inputs = ["wheel", "touchstart", "pointerdown", "keydown"] as const;
  for (const name of inputs) view.scrollDOM.addEventListener(name, take, { passive: true, capture: true });
  try {
    let steady = 0;
    for (let attempt = 0; attempt < 120 && steady < 12 && !isTaken; attempt++) {
      if (view.state.selection !== selection || view.state.doc !== doc) break;
      view.requestMeasure();
      await frame();
      if (isTaken || view.state.selection !== selection || view.state.doc !== doc) break;
      const target = Math.max(0, anchorTarget(view, anchor));
      if (Math.abs(view.scrollDOM.scrollTop - target) <= 1) steady++;
      else {
        steady = 0;
        view.scrollDOM.scrollTop = target;
      }
    }
  } finally {
    for (const name of inputs) view.scrollDOM.removeEventListener(name, take, { capture: true });
  }
}
