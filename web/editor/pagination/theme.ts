// The page breaks' look: the edge between sheets, the running rows and the repeated headers.
import { EditorView } from "@codemirror/view";

const px = "var(--page-px, 1px)";
const out = (n: number) => `calc(${n} * ${px})`;

/// The page view's base theme.
export const pageTheme = EditorView.baseTheme({
  ".cm-page-break": {
    display: "block",
    position: "relative",
    pointerEvents: "none",
    userSelect: "none",
    "--out-left-guess": "var(--sheet-inset-left, 0px)",
    "--out-right-guess": "var(--sheet-inset-right, 0px)",
  },
  ".cm-page-break.inline": {
    "--out-left-guess": "calc(var(--sheet-inset-left, 0px) + var(--line-inset, 0px))",
    "--out-right-guess": "calc(var(--sheet-inset-right, 0px) + var(--line-inset, 0px))",
  },
  ".cm-page-break .edge": {
    position: "absolute",
    top: "var(--edge)",
    left: "calc(-1 * var(--out-left, var(--out-left-guess)))",
    right: "calc(-1 * var(--out-right, var(--out-right-guess)))",
  },
  ".cm-page-break.dashed .edge": {
    height: "0",
    borderTop: `${px} dashed var(--color--page-dash, #a9aeb8)`,
  },
  ".cm-page-break.full .edge": {
    height: "var(--gap)",
    marginLeft: out(-24),
    marginRight: out(-24),
    overflow: "hidden",
    background: "var(--color--window, #eceef1)",
  },
  ".cm-page-break.full .edge::before, .cm-page-break.full .edge::after": {
    content: '""',
    position: "absolute",
    left: out(24),
    right: out(24),
    height: out(48),
    boxShadow: "var(--page-shadow, 0 0 12px rgba(0, 0, 0, 0.18))",
  },
  ".cm-page-break.full .edge::before": { bottom: "100%" },
  ".cm-page-break.full .edge::after": { top: "100%" },
  ".cm-page-break.full.end .edge": {
    height: "calc(50 * var(--page-vh, 1vh))",
    boxShadow: `0 calc(50 * var(--page-vh, 1vh) - ${px}) 0 var(--color--window, #eceef1), 0 calc(100 * var(--page-vh, 1vh) - 2 * ${px}) 0 var(--color--window, #eceef1)`,
  },
  ".cm-page-break.full.end .edge::after": { display: "none" },
  ".cm-page-break.first": { height: "0" },
  ".cm-page-header": { userSelect: "none", pointerEvents: "none" },
  ".cm-running": {
    position: "absolute",
    left: "0",
    right: "0",
    display: "grid",
    "--running-gap": "calc(var(--text--font-size, 11pt) * var(--running--font-size, 0.8))",
    fontFamily: "var(--running--font-family, var(--text--font-family, inherit))",
    fontSize: "calc(var(--text--font-size, 11pt) * var(--running--font-size, 0.8))",
    fontWeight: "var(--running--font-weight, 400)",
    lineHeight: "var(--running--line-height, var(--text--line-height, 1.5))",
    letterSpacing: "calc(var(--running--letter-spacing, 0) * 1em)",
    color: "var(--running--color, inherit)",
    whiteSpace: "pre-wrap",
    overflowWrap: "anywhere",
    pointerEvents: "auto",
    cursor: "text",
  },
  ".cm-running.footer": { transform: "translateY(-100%)" },
  ".cm-running.editing": { visibility: "hidden" },
  ".cm-running .cell": {
    minHeight: "1lh",
    margin: "-2px 0",
    padding: "2px calc(var(--running-gap) / 2)",
    backgroundImage:
      "repeating-linear-gradient(90deg, var(--color--border--primary, #c8ccd3) 0 3px, transparent 3px 6px), repeating-linear-gradient(90deg, var(--color--border--primary, #c8ccd3) 0 3px, transparent 3px 6px), repeating-linear-gradient(180deg, var(--color--border--primary, #c8ccd3) 0 3px, transparent 3px 6px)",
    backgroundSize: "100% 1px, 100% 1px, 1px 100%",
    backgroundPosition: "top left, bottom left, top left",
    backgroundRepeat: "no-repeat",
  },
  ".cm-running .cell:first-child": { paddingLeft: "0" },
  ".cm-running .cell:last-child": {
    paddingRight: "0",
    backgroundImage:
      "repeating-linear-gradient(90deg, var(--color--border--primary, #c8ccd3) 0 3px, transparent 3px 6px), repeating-linear-gradient(90deg, var(--color--border--primary, #c8ccd3) 0 3px, transparent 3px 6px), repeating-linear-gradient(180deg, var(--color--border--primary, #c8ccd3) 0 3px, transparent 3px 6px), repeating-linear-gradient(180deg, var(--color--border--primary, #c8ccd3) 0 3px, transparent 3px 6px)",
    backgroundSize: "100% 1px, 100% 1px, 1px 100%, 1px 100%",
    backgroundPosition: "top left, bottom left, top left, top right",
  },
  ".cm-running .picture": { height: "1.25em", verticalAlign: "-0.25em" },
  ".cm-running .picture.alone": { height: "auto", maxWidth: "100%", verticalAlign: "top" },
  ".cm-running code": {
    fontFamily: "var(--code-inline--font-family, var(--font--monospace, monospace))",
    fontSize: "0.9em",
  },
  ".cm-running .link": { color: "var(--color--text--link, #0057d9)" },
});

/// The sheets of the page view: the text column on paper-white, drawn at the page scale, on the
/// window's colour.
export const sheetTheme = EditorView.baseTheme({
  // A transform, not CSS zoom: under zoom this WebKit gives boxes in unzoomed pixels and pointer
  // events in drawn ones, so a click at 200 % lands on another line; the editor reads a
  // transform's scale from its boxes.
  ".page &": {
    width: "calc(100% / var(--page-scale, 1))",
    height: "calc(100% / var(--page-scale, 1))",
    transform: "scale(var(--page-scale, 1))",
    transformOrigin: "0 0",
  },
  ".page &.cm-text .cm-scroller": { background: "var(--color--window, #eceef1)", paddingTop: "var(--page-gap, 18pt)" },
  ".page &.cm-text .cm-content": {
    flexGrow: "0",
    boxSizing: "border-box",
    width: "var(--paper-width, 595pt)",
    minWidth: "var(--paper-width, 595pt)",
    margin: "0 auto",
    paddingTop: "var(--margin-top, 48pt)",
    paddingLeft: "var(--margin-left, var(--sheet-inset-left, 64pt))",
    paddingRight: "var(--margin-right, var(--sheet-inset-right, 64pt))",
    paddingBottom: "0",
    background: "var(--color--sheet, #ffffff)",
    boxShadow: "var(--page-shadow, 0 0 12px rgba(0, 0, 0, 0.18))",
  },
  // A picture fits on one page with its caption.
  ".page &.cm-text .cm-image-line img": {
    maxHeight: "calc(var(--image-room, 100vh) - var(--image-caption-room, 0pt))",
  },
});
