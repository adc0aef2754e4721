import type { SyntaxNode } from "@lezer/common";
import { highlightTextOf, highlightTint } from "../colors/colors";
import { isLink, referenceLabel } from "../links";
import { decodePairValue, readPairs } from "../settings/pairs";
import type { BreakRun, Marks, Picture, Run, TextRun } from "./types";
import { getPath, setParam, spanRole, type Settings } from "../style/model";

export type * from "./types";
export { referenceLabel } from "../links";

/// What reading runs needs: the text, the link references and the reading options.
export interface RunContext {
  text: string;
  /// Normalised label to target.
  references: ReadonlyMap<string, string>;
  isHighlightTransparent: boolean;
  /// Whether a paragraph of one picture becomes an image block; pictures are picture runs either way.
  images: boolean;
}

/// The marks of a run outside any construct.
export const noMarks: Readonly<Marks> = Object.freeze({
  isBold: false,
  isItalic: false,
  isStrike: false,
  isUnderline: false,
  isCode: false,
  link: null,
  color: null,
  background: null,
});

const silent = new Set([
  "QuoteMark",
  "TaskMarker",
  "HeaderMark",
  "ListMark",
  "EmphasisMark",
  "UnderlineMark",
  "LinkMark",
  "SpanMark",
  "SpanSettings",
  "CodeMark",
  "Comment",
]);
const flags: Record<string, keyof Marks> = {
  Emphasis: "isItalic",
  StrongEmphasis: "isBold",
  Strikethrough: "isStrike",
  Underline: "isUnderline",
};
const markNames = new Set(["EmphasisMark", "StrikethroughMark", "UnderlineMark"]);
const named: Record<string, string> = { amp: "&", lt: "<", gt: ">", quot: '"', apos: "'", nbsp: " " };
// The elements of HTML: a tag naming one is markup and is dropped; any other (`Promise<Readable>`) is text.
const htmlElements = new Set(
  (
    "a abbr acronym address area article aside audio b base bdi bdo big blockquote body br button canvas caption center cite code col colgroup " +
    "data datalist dd del details dfn dialog dir div dl dt em embed fieldset figcaption figure font footer form frame frameset h1 h2 h3 h4 h5 h6 " +
    "head header hgroup hr html i iframe img input ins kbd label legend li link main map mark menu meta meter nav noframes noscript object ol " +
    "optgroup option output p param picture pre progress q rp rt ruby s samp script search section select slot small source span strike strong " +
    "style sub summary sup svg table tbody td template textarea tfoot th thead time title tr track tt u ul var video wbr math"
  ).split(" "),
);

const breakRun: BreakRun = Object.freeze({ isBreak: true }) as BreakRun;

function children(node: SyntaxNode): SyntaxNode[] {
  const out: SyntaxNode[] = [];
  for (let child = node.firstChild; child; child = child.nextSibling) out.push(child);
  return out;
}

function childNamed(node: SyntaxNode, name: string): SyntaxNode | null {
  return node.getChild(name);
}

const unescape = (text: string) => text.replace(/\\([!-/:-@[-`{-~])/g, "$1");
const unbracket = (text: string) => (text.startsWith("<") && text.endsWith(">") ? text.slice(1, -1) : text);

/// The path, alternative text and title of an `Image` node.
export function imageOf(context: RunContext, node: SyntaxNode): Picture {
  const url = childNamed(node, "URL");
  let path = url ? unbracket(context.text.slice(url.from, url.to)) : "";
  try {
    path = decodeURI(path);
  } catch {
    // A malformed escape keeps the path as written.
  }
  const marks = node.getChildren("LinkMark");
  const alt = marks.length >= 2 ? unescape(context.text.slice(marks[0].to, marks[1].from)) : "";
  const title = childNamed(node, "LinkTitle");
  return { path, alt, title: title ? unescape(context.text.slice(title.from + 1, title.to - 1)) : "" };
}

/// Whether an inline HTML tag is markup (an HTML element, a declaration or an instruction) rather than text.
export function isHtmlMarkup(tag: string): boolean {
  const name = /^<\/?([A-Za-z][A-Za-z0-9-]*)/.exec(tag)?.[1];
  return name === undefined || htmlElements.has(name.toLowerCase());
}

function textRun(text: string, marks: Marks): TextRun {
  return { ...marks, text };
}

function pushText(text: string, marks: Marks, out: Run[]): void {
  text.split(/\r?\n/).forEach((piece, index) => {
    if (index > 0) out.push(breakRun);
    if (piece) out.push(textRun(piece, marks));
  });
}

function entity(text: string): string {
  const numeric = /^&#(?:([0-9]+)|[xX]([0-9a-fA-F]+));$/.exec(text);
  if (numeric) {
    const code = numeric[1] !== undefined ? parseInt(numeric[1], 10) : parseInt(numeric[2], 16);
    // Surrogate code points are refused too: a lone one breaks every UTF-8 or XML writer.
    const valid = code >= 1 && code <= 0x10ffff && !(code >= 0xd800 && code <= 0xdfff);
    return valid ? String.fromCodePoint(code) : "\uFFFD";
  }
  const name = /^&([A-Za-z0-9]+);$/.exec(text)?.[1];
  return name && Object.hasOwn(named, name) ? named[name] : text;
}

/// The text colour and background colour that a colour span's settings text (inside its braces) gives.
export function spanColors(text: string): { color: string | null; background: string | null } {
  const settings: Settings = {};
  for (const [key, raw] of readPairs(text) ?? []) {
    const value = raw === null ? null : decodePairValue(raw);
    if (value !== null) setParam(settings, spanRole, key, value, "line");
  }
  const color = getPath(settings, "color");
  const background = getPath(settings, "background.color");
  return { color: typeof color === "string" ? color : null, background: typeof background === "string" ? background : null };
}

function spanMarks(context: RunContext, node: SyntaxNode, marks: Marks): Marks {
  const settingsNode = childNamed(node, "SpanSettings");
  const { color, background } = settingsNode
    ? spanColors(context.text.slice(settingsNode.from + 1, settingsNode.to - 1))
    : { color: null, background: null };
  if (!background) return { ...marks, color: color ?? marks.color };
  const onHighlight = context.isHighlightTransparent ? null : highlightTextOf(background);
  return {
    ...marks,
    color: color ?? onHighlight ?? marks.color,
    background: context.isHighlightTransparent ? highlightTint(background) : background,
  };
}

function inlineCode(text: string): string {
  // A line end and what stands before the next line's text (its indent, quote markers) make one blank.
  const flat = text.replace(/\r?\n(?:[ \t]*>)*[ \t]*/g, " ");
  return flat.length >= 2 && flat.startsWith(" ") && flat.endsWith(" ") && /[^ ]/.test(flat) ? flat.slice(1, -1) : flat;
}

function linkTarget(context: RunContext, node: SyntaxNode, label: string): string | null {
  const url = childNamed(node, "URL");
  if (url) return unbracket(context.text.slice(url.from, url.to));
  const labelNode = childNamed(node, "LinkLabel");
  const key = referenceLabel(labelNode ? context.text.slice(labelNode.from, labelNode.to) : label);
  return context.references.get(key) ?? null;
}

// A bracketed text that is no link reads as written, its brackets too.
function unlinked(context: RunContext, node: SyntaxNode, marks: Marks, out: Run[]): void {
  const text = context.text;
  const close = node.getChildren("LinkMark").find((mark) => mark.from > node.from && text.slice(mark.from, mark.to) === "]");
  if (!close) {
    collect(context, node, node.from, node.to, marks, out);
    return;
  }
  pushText("[", marks, out);
  collect(context, node, node.from + 1, close.from, marks, out);
  pushText(text.slice(close.from, node.to), marks, out);
}

function readChild(context: RunContext, child: SyntaxNode, marks: Marks, out: Run[]): void {
  const text = context.text;
  const name = child.name;
  if (silent.has(name)) return;
  if (Object.hasOwn(flags, name)) {
    const edges = children(child).filter((c) => markNames.has(c.name));
    const from = edges.length ? edges[0].to : child.from;
    const to = edges.length > 1 ? edges[edges.length - 1].from : child.to;
    collect(context, child, from, to, { ...marks, [flags[name]]: true }, out);
    return;
  }
  switch (name) {
    case "Span": {
      const edges = child.getChildren("SpanMark");
      if (edges.length >= 2) collect(context, child, edges[0].to, edges[1].from, spanMarks(context, child, marks), out);
      return;
    }
    case "InlineCode": {
      const edges = child.getChildren("CodeMark");
      const from = edges.length ? edges[0].to : child.from;
      const to = edges.length > 1 ? edges[edges.length - 1].from : child.to;
      out.push(textRun(inlineCode(text.slice(from, to)), { ...marks, isCode: true }));
      return;
    }
    case "Link": {
      if (!isLink(child, text, context.references)) {
        unlinked(context, child, marks, out);
        return;
      }
      const edges = child.getChildren("LinkMark");
      const close = edges.find((mark) => text.slice(mark.from, mark.to) === "]");
      const from = edges.length ? edges[0].to : child.from;
      const to = close ? close.from : child.to;
      const target = linkTarget(context, child, text.slice(from, to));
      collect(context, child, from, to, { ...marks, link: target ?? marks.link }, out);
      return;
    }
    case "Image": {
      if (childNamed(child, "URL")) {
        const image = imageOf(context, child);
        out.push({ ...marks, text: image.alt, image });
        return;
      }
      const edges = child.getChildren("LinkMark");
      if (edges.length >= 2) collect(context, child, edges[0].to, edges[1].from, marks, out);
      return;
    }
    case "Autolink": {
      const url = childNamed(child, "URL");
      const value = url ? text.slice(url.from, url.to) : unbracket(text.slice(child.from, child.to));
      const isMail = /^[^\s@<>]+@[^\s@<>]+\.[^\s@<>]+$/.test(value) && !value.includes(":");
      out.push(textRun(value, { ...marks, link: isMail ? `mailto:${value}` : value }));
      return;
    }
    case "URL": {
      const value = text.slice(child.from, child.to);
      out.push(textRun(value, { ...marks, link: /^www\./i.test(value) ? `http://${value}` : value }));
      return;
    }
    case "Escape":
      out.push(textRun(text.slice(child.from + 1, child.to), marks));
      return;
    case "Entity":
      out.push(textRun(entity(text.slice(child.from, child.to)), marks));
      return;
    case "HardBreak":
      out.push(breakRun);
      return;
    case "HTMLTag": {
      const tag = text.slice(child.from, child.to);
      if (/^<br[ \t]*\/?>$/i.test(tag)) out.push(breakRun);
      else if (!isHtmlMarkup(tag)) pushText(tag, marks, out);
      return;
    }
    default:
      collect(context, child, child.from, child.to, marks, out);
  }
}

function collect(context: RunContext, node: SyntaxNode, from: number, to: number, marks: Marks, out: Run[]): void {
  let at = from;
  for (const child of children(node)) {
    if (child.to <= from || child.from >= to) continue;
    if (child.from > at) pushText(context.text.slice(at, child.from), marks, out);
    readChild(context, child, marks, out);
    at = Math.max(at, child.to);
  }
  if (at < to) pushText(context.text.slice(at, to), marks, out);
}

const sameMarks = (a: Marks, b: Marks) =>
  a.isBold === b.isBold &&
  a.isItalic === b.isItalic &&
  a.isStrike === b.isStrike &&
  a.isUnderline === b.isUnderline &&
  a.isCode === b.isCode &&
  a.link === b.link &&
  a.color === b.color &&
  a.background === b.background;

const isText = (run: Run | undefined): run is TextRun => run !== undefined && !run.isBreak && !run.image;

/// Breaks collapse, line starts lose quote markers, and runs with equal marks merge.
export function normalizeRuns(runs: readonly Run[]): Run[] {
  const out: Run[] = [];
  let isLineStart = false;
  for (const run of runs) {
    if (run.isBreak) {
      const previous = out[out.length - 1];
      if (isText(previous) && !previous.isCode) {
        const text = previous.text.replace(/(?:\\| {2,})$/, "").replace(/[ \t]+$/, "");
        if (text) out[out.length - 1] = { ...previous, text };
        else out.pop();
      }
      if (!(out[out.length - 1]?.isBreak && isLineStart)) out.push(breakRun);
      isLineStart = true;
    } else if (run.image) {
      out.push(run);
      isLineStart = false;
    } else {
      const text = isLineStart && !run.isCode ? run.text.replace(/^[ \t>]+/, "") : run.text;
      if (!text) continue;
      isLineStart = false;
      const previous = out[out.length - 1];
      if (isText(previous) && sameMarks(previous, run)) out[out.length - 1] = { ...previous, text: previous.text + text };
      else out.push({ ...run, text });
    }
  }
  return out;
}

/// The runs of a stretch of a node, normalised.
export function readRuns(context: RunContext, node: SyntaxNode, from: number, to: number, marks: Marks = noMarks): Run[] {
  const out: Run[] = [];
  collect(context, node, from, to, marks, out);
  return normalizeRuns(out);
}

/// The runs without outer breaks, their outer blanks trimmed and empty text runs dropped.
export function trimRuns(runs: readonly Run[]): Run[] {
  const out = [...runs];
  const trim = (index: number, pattern: RegExp): boolean => {
    const run = out[index];
    if (!run) return false;
    if (run.isBreak) return true;
    if (run.image || run.isCode) return false;
    out[index] = { ...run, text: run.text.replace(pattern, "") };
    return out[index].text === "" || false;
  };
  while (out.length && trim(0, /^\s+/)) out.shift();
  while (out.length && trim(out.length - 1, /\s+$/)) out.pop();
  return out.filter((run) => run.isBreak || run.image || run.text !== "");
}

/// The plain text of runs, a break giving a line end.
export function runsText(runs: readonly Run[]): string {
  return runs.map((run) => (run.isBreak ? "\n" : run.text)).join("");
}
