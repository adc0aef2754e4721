// The first line's place: the caret top of the first text line, the Markdown view's first line
// aligned with the formatted one's, and whether text lies under the toolbar.
import type { EditorView, ViewUpdate } from "@codemirror/view";
import { settingsLineIn } from "./head";

// The top of the first text that is not inside a non-editable element, from the line's own top.
function textTop(line: HTMLElement): number {
  const walker = document.createTreeWalker(line, NodeFilter.SHOW_TEXT);
  const box = line.getBoundingClientRect();
  const border = parseFloat(getComputedStyle(line).borderTopWidth) || 0;
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (!node.textContent || node.parentElement?.closest("[contenteditable=false]")) continue;
    const range = document.createRange();
    range.setStart(node, 0);
    range.setEnd(node, Math.min(1, node.textContent.length));
    const rect = range.getClientRects()[0];
    if (rect) return rect.top - box.top - border;
  }
  return 0;
}

/// Places the first line: `--caret-top` and `--first-line-edge` on the root.
export function placeFirstLine(view: EditorView, root: HTMLElement, start = 0): void {
  const lines = view.contentDOM.querySelectorAll<HTMLElement>(".cm-line");
  let line: HTMLElement | null = null;
  for (const candidate of lines) {
    if (candidate.classList.contains("cm-collapsed-line")) continue;
    if (view.posAtDOM(candidate) >= start) {
      line = candidate;
      break;
    }
  }
  if (!line) return;
  const isTableRow = line.classList.contains("cm-table-row");
  const top = isTableRow ? 0 : textTop(line);
  root.style.setProperty("--caret-top", `${Math.max(0, top)}px`);
  const isHeading = line.querySelector(".cm-heading") !== null || /cm-block--heading/.test(line.className);
  root.style.setProperty("--first-line-edge", isHeading ? "var(--text-heading-edge)" : "var(--text-edge)");
}

/// Whether an update touched the first lines (up to two lines after the settings line, or line 1).
export function touchesFirstLines(update: ViewUpdate): boolean {
  if (!update.docChanged) return update.geometryChanged;
  const settings = settingsLineIn(update.startState);
  const lastLine = Math.min(update.startState.doc.lines, settings ? settings.last + 2 : 1);
  const end = update.startState.doc.line(lastLine).to;
  let isTouched = false;
  update.changes.iterChangedRanges((fromA) => {
    if (fromA <= end) isTouched = true;
  });
  return isTouched;
}

// A probe line holding "H" and an element one cap-height high, laid out as one view's first line.
function capTop(root: HTMLElement, className: string, level: number): number {
  const probe = document.createElement("div");
  probe.className = `cm-editor ${className}`;
  probe.style.cssText = "position:absolute;visibility:hidden;left:0;top:0;pointer-events:none";
  const content = document.createElement("div");
  content.className = "cm-content";
  const line = document.createElement("div");
  line.className = "cm-line";
  const text = document.createElement("span");
  if (level > 0) text.className = `cm-heading cm-heading--${level}`;
  text.textContent = "H";
  const cap = document.createElement("span");
  cap.style.cssText = "display:inline-block;width:0;height:1cap;vertical-align:baseline";
  text.append(cap);
  line.append(text);
  content.append(line);
  probe.append(content);
  root.append(probe);
  const top = cap.getBoundingClientRect().top - probe.getBoundingClientRect().top;
  probe.remove();
  return top;
}

/// Aligns the Markdown view's first line with where the formatted view draws it (`--markdown-top`).
export function alignMarkdown(view: EditorView, root: HTMLElement): void {
  const head = view.state.doc.sliceString(0, Math.min(view.state.doc.length, 4000));
  const first = head.split("\n").find((line) => line.trim() !== "" && !line.startsWith("<!--")) ?? "";
  const level = /^(#{1,6})\s/.exec(first)?.[1].length ?? 0;
  const shift = capTop(root, "cm-text", level) - capTop(root, "cm-markdown", 0);
  root.style.setProperty("--markdown-top", `${shift}px`);
}

/// Whether text lies under the toolbar: the page scroller is scrolled, or the content's top has gone above the scroller's.
export function isTextUnderToolbar(view: EditorView, pageScroller: HTMLElement | null, isPage: boolean): boolean {
  if (isPage) return (pageScroller?.scrollTop ?? 0) > 0;
  const style = getComputedStyle(view.contentDOM);
  const margin = Math.min(0, parseFloat(style.marginTop) || 0);
  const top = view.contentDOM.getBoundingClientRect().top + (parseFloat(style.paddingTop) || 0) - margin;
  return top < view.scrollDOM.getBoundingClientRect().top - 0.5;
}
