// The two configurations of the Markdown parser: the editor's language and
// the block model's parser. Both start from CommonMark and add only the GFM
// pieces they need, so the dialect's table rule is the only one present.
import { commonmarkLanguage, markdown } from "@codemirror/lang-markdown";
import { Language, ensureSyntaxTree, syntaxTree, type LanguageSupport } from "@codemirror/language";
import type { EditorState } from "@codemirror/state";
import type { SyntaxNode, Tree } from "@lezer/common";
import { Autolink, Emoji, Strikethrough, Subscript, Superscript, TaskList, parser, type MarkdownParser } from "@lezer/markdown";
import { BlockReuse } from "./blockReuse";
import { Tables } from "./tables";
import { Frontmatter, InnerBrackets, ListNestingLimit, Span, Underline } from "./syntax";

export { reusedEnd } from "./blockReuse";
export { isTableDelimiterRow } from "./tables";
export { isSpanSettings, underlineTag, writeSpan, writeSpanSettings } from "./syntax";

/// The nodes the dialect adds or shapes.
export const dialectNodeNames = Object.freeze([
  "Frontmatter",
  "Table",
  "TableHeader",
  "TableRow",
  "TableDelimiter",
  "TableCell",
  "Span",
  "SpanMark",
  "SpanSettings",
  "Underline",
  "UnderlineMark",
] as const);

/// The parser's own node names that the rest of the program switches on.
export const markdownNodeNames = Object.freeze([
  "Document",
  "Paragraph",
  "ATXHeading1",
  "ATXHeading2",
  "ATXHeading3",
  "ATXHeading4",
  "ATXHeading5",
  "ATXHeading6",
  "SetextHeading1",
  "SetextHeading2",
  "HeaderMark",
  "Blockquote",
  "QuoteMark",
  "BulletList",
  "OrderedList",
  "ListItem",
  "ListMark",
  "Task",
  "TaskMarker",
  "FencedCode",
  "CodeBlock",
  "CodeMark",
  "CodeText",
  "CodeInfo",
  "HorizontalRule",
  "HTMLBlock",
  "CommentBlock",
  "Comment",
  "HTMLTag",
  "LinkReference",
  "LinkLabel",
  "LinkTitle",
  "URL",
  "Link",
  "Image",
  "LinkMark",
  "Autolink",
  "Emphasis",
  "StrongEmphasis",
  "EmphasisMark",
  "Strikethrough",
  "StrikethroughMark",
  "InlineCode",
  "Escape",
  "Entity",
  "HardBreak",
] as const);

/// The node names only the editor's language has.
export const editorOnlyNodeNames = Object.freeze(["Subscript", "Superscript", "Emoji"] as const);

// Order matters: frontmatter, tables, colour spans, inner brackets, underline.
const dialectRules = [Frontmatter, ListNestingLimit, Tables, Span, InnerBrackets, Underline];
const gfmPieces = [TaskList, Strikethrough, Autolink];

/// The block model's parser: CommonMark, GFM pieces and the dialect, without subscript, superscript or emoji.
export const dialectParser: MarkdownParser = parser.configure([...gfmPieces, ...dialectRules]);

let editorLanguage: LanguageSupport | null = null;

/// The editor's Markdown language: the dialect plus subscript, superscript, emoji, HTML tags, paste-as-link and keymap,
/// reparsing an edit at the grain of top-level blocks.
export function dialectLanguage(): LanguageSupport {
  // The reuse wraps the block reader itself, inside the HTML support's wrapper: only the base parser's
  // wrappers come before those of the extensions.
  editorLanguage ??= markdown({
    base: new Language(commonmarkLanguage.data, (commonmarkLanguage.parser as MarkdownParser).configure(BlockReuse), [], "markdown"),
    extensions: [...gfmPieces, Subscript, Superscript, Emoji, ...dialectRules],
    completeHTMLTags: true,
    pasteURLAsLink: true,
  });
  return editorLanguage;
}

/// The editor's syntax tree parsed to the end when that takes at most `wait` ms, else the tree so far.
export function completeTree(state: EditorState, wait = 5000): Tree {
  return ensureSyntaxTree(state, state.doc.length, wait) ?? syntaxTree(state);
}

const headingMarks = /^#{1,6}\s*$/;
const listMarker = /^(?:[-*+]|\d{1,9}[.)])\s*$/;

/// Whether an ATX heading node holds nothing but its "#" marks (opening and closing).
export function isMarksOnlyHeading(
  doc: { sliceString(from: number, to: number): string },
  node: { name: string; from: number; to: number },
): boolean {
  return node.name.startsWith("ATXHeading") && /^[#\s]*$/.test(doc.sliceString(node.from, node.to));
}

/// Whether the line at `pos` is a heading of only its marks, or holds only the marker of a list's single item.
export function isMarkOnlyLine(state: EditorState, pos: number): boolean {
  const line = state.doc.lineAt(pos);
  const indent = line.text.length - line.text.trimStart().length;
  // A heading behind a list marker or quote marks leaves the line those marks.
  for (let node: SyntaxNode | null = syntaxTree(state).resolveInner(line.to, -1); node; node = node.parent) {
    if (node.name.startsWith("ATXHeading")) return node.from === line.from + indent && isMarksOnlyHeading(state.doc, node);
  }
  const body = line.text.slice(indent);
  if (headingMarks.test(body)) return true;
  if (!listMarker.test(body)) return false;
  const markAt = line.from + indent;
  for (let node = syntaxTree(state).resolveInner(markAt, 1); node.parent; node = node.parent) {
    if (node.name !== "ListItem" || node.from !== markAt) continue;
    const list = node.parent;
    return list.getChildren("ListItem").length === 1;
  }
  return false;
}
