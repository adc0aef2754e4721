// Colour spans written into formatted text: bold, italic, strikethrough, underline, inline code and
// links that a span's bracket would cut are closed before it and opened again after it, since a
// run can't reach across a bracket and its marks would show as text.
import type { EditorState } from "@codemirror/state";
import { writePairs } from "../../document";
import { runsIn, type Run } from "../formatted/inlineMarks";
import type { PendingSpan } from "./pending";

/// Characters of the text with the same colour settings, by their positions (brackets left out).
export type SettingsRun = { settings: PendingSpan; pos: readonly number[] };

/// A piece of the written text; `pos`..`end` are the old positions it stands for.
export type CutToken = { text: string } | { text: string; pos: number; end: number };

type Token =
  { kind: "text"; pos: number } | { kind: "open" | "close"; run: Run; pos?: number } | { kind: "bracket"; settings: string | null };

const spaced = new Set(["bold", "italic", "strikethrough"]);

const settingsText = (settings: PendingSpan) => {
  const pairs = Object.entries(settings).filter(([, value]) => value);
  return pairs.length === 0 ? null : `{${writePairs(pairs).join(" ")}}`;
};

/// The text of `from`..`to` written as its runs, each run with settings in brackets, and the
/// format runs its brackets cut closed and reopened around them.
export function withFormatsClosed(state: EditorState, from: number, to: number, runs: readonly SettingsRun[]): CutToken[] {
  const doc = state.doc;
  // Runs wholly around the text stay as they are: the spans nest in them.
  const formats = runsIn(state, from, to).filter(
    (run) => run.format !== "span" && run.from < to && run.to > from && !(run.openTo <= from && run.closeFrom >= to),
  );
  let tokens: Token[] = [];
  for (const run of runs) {
    const settings = settingsText(run.settings);
    if (settings) tokens.push({ kind: "bracket", settings: null });
    for (const pos of run.pos) {
      const opening = formats.find((format) => format.from === pos);
      const closing = formats.find((format) => format.closeFrom === pos);
      const inMark = formats.some((format) => (format.from < pos && pos < format.openTo) || (format.closeFrom < pos && pos < format.to));
      const mark: Token | null = opening ? { kind: "open", run: opening, pos } : closing ? { kind: "close", run: closing, pos } : null;
      // A span can't hold a link, so it stops at a link's marks and goes on inside its text.
      if (mark && settings && mark.run.format === "link") {
        tokens.push({ kind: "bracket", settings }, mark, { kind: "bracket", settings: null });
      } else if (mark) tokens.push(mark);
      else if (!inMark) tokens.push({ kind: "text", pos });
    }
    if (settings) tokens.push({ kind: "bracket", settings });
  }
  // At every bracket the runs open there are closed before it and opened again after it; a link
  // stays whole, the brackets in its text nest in it.
  const open = formats.filter((format) => format.from < from);
  const cut: Token[] = [];
  for (const token of tokens) {
    if (token.kind === "open") open.push(token.run);
    else if (token.kind === "close" && open.includes(token.run)) open.splice(open.indexOf(token.run), 1);
    if (token.kind !== "bracket") {
      cut.push(token);
      continue;
    }
    const around = open.filter((run) => run.format !== "link");
    cut.push(...[...around].reverse().map((run): Token => ({ kind: "close", run })), token);
    cut.push(...around.map((run): Token => ({ kind: "open", run })));
  }
  tokens = cut;
  const isSpace = (token: Token | undefined) => token?.kind === "text" && /\s/.test(doc.sliceString(token.pos, token.pos + 1));
  const isPair = (a: Token, b: Token) => {
    if (a.kind === "bracket" && b.kind === "bracket") return !a.settings && b.settings;
    return (a.kind === "open" || a.kind === "close") && (b.kind === "open" || b.kind === "close") && a.run === b.run && a.kind !== b.kind;
  };
  for (let changed = true; changed;) {
    changed = false;
    // Emphasis marks keep whitespace outside, or they would not be read as marks.
    for (let i = 1; i < tokens.length; i++) {
      const token = tokens[i];
      if (token.kind === "close" && spaced.has(token.run.format) && isSpace(tokens[i - 1])) {
        [tokens[i - 1], tokens[i]] = [token, tokens[i - 1]];
        changed = true;
      }
    }
    for (let i = tokens.length - 2; i >= 0; i--) {
      const token = tokens[i];
      if (token.kind === "open" && spaced.has(token.run.format) && isSpace(tokens[i + 1])) {
        [tokens[i], tokens[i + 1]] = [tokens[i + 1], token];
        changed = true;
      }
    }
    // An empty span or run goes; a run closed and opened at once goes on.
    for (let i = 0; i + 1 < tokens.length; i++) {
      if (!isPair(tokens[i], tokens[i + 1])) continue;
      tokens.splice(i, 2);
      changed = true;
      i = Math.max(-1, i - 2);
    }
  }
  return tokens.map((token): CutToken => {
    if (token.kind === "bracket") return { text: token.settings ? `]${token.settings}` : "[" };
    if (token.kind === "text") return { text: doc.sliceString(token.pos, token.pos + 1), pos: token.pos, end: token.pos + 1 };
    const [markFrom, markTo] = token.kind === "open" ? [token.run.from, token.run.openTo] : [token.run.closeFrom, token.run.to];
    const text = doc.sliceString(markFrom, markTo);
    return token.pos === undefined ? { text } : { text, pos: markFrom, end: markTo };
  });
}
