// Per-block settings: a one-line HTML comment of pairs directly above a
// block, holding that block's own looks (`<!-- align:center -->`).
import type { SyntaxNode } from "@lezer/common";
import { decodePairValue, readPairs, writePairs } from "./pairs";
import type { LineSource } from "../dialect/lines";
import type { TextChange } from "./frontmatter";
import { cloneSettings, deletePath, paramsOf, roleOf, setParam, setPath, type RoleRecord, type Settings } from "../style/model";

/// Whose reading of a block's role: the editor reads a heading of marks only as body text, the block model does not.
export type RoleReading = "editor" | "model";

const commentStart = /^[ \t]*(?:>[ \t]?)*[ \t]*<!--/;

// The block role record of a path: an existing role that is not inline.
function blockRole(path: string): RoleRecord | null {
  const record = roleOf(path);
  return record && "parts" in record && !record.isInline ? record : null;
}

/// Reads a block settings comment line for a role, or null when the line is not one (one bad pair refuses it all).
export function readBlockSettings(line: string, rolePath: string): Settings | null {
  const role = blockRole(rolePath);
  const start = commentStart.exec(line);
  if (!role || !start) return null;
  const close = line.indexOf("-->", start[0].length);
  if (close < 0 || !/^[ \t]*$/.test(line.slice(close + 3))) return null;
  const pairs = readPairs(line.slice(start[0].length, close));
  if (!pairs || pairs.length === 0) return null;
  const settings: Settings = {};
  for (const [key, raw] of pairs) {
    const value = raw === null ? null : decodePairValue(raw);
    if (value === null || !setParam(settings, role, key, value, "block")) return null;
  }
  return settings;
}

/// Writes a block's settings as its comment line after the prefix, or the empty text when nothing valid is left.
export function writeBlockSettings(settings: Settings, rolePath: string, prefix = ""): string {
  const role = blockRole(rolePath);
  if (!role) return "";
  const scratch: Settings = {};
  const pairs = paramsOf(settings, role, "block").filter(([key, written]) => {
    const value = decodePairValue(written);
    return value !== null && setParam(scratch, role, key, value, "block");
  });
  return pairs.length === 0 ? "" : `${prefix}<!-- ${writePairs(pairs).join(" ")} -->`;
}

/// Whether a paragraph node consists of exactly one picture.
export function isImageParagraph(node: SyntaxNode, doc: LineSource): boolean {
  if (node.name !== "Paragraph") return false;
  const image = node.firstChild;
  if (!image || image.name !== "Image" || image.nextSibling) return false;
  return doc.sliceString(node.from, node.to).trim() === doc.sliceString(image.from, image.to);
}

/// The style role whose comment a block node takes, or null for nodes that take none.
export function blockSettingsRole(node: SyntaxNode, doc: LineSource, reading: RoleReading = "editor"): string | null {
  const name = node.name;
  if (name === "Paragraph") return isImageParagraph(node, doc) ? "image" : "text";
  const heading = /^(?:ATXHeading|SetextHeading)([1-6])$/.exec(name);
  if (heading) {
    const isMarksOnly = name.startsWith("ATX") && /^[#\s]*$/.test(doc.sliceString(node.from, node.to));
    return reading === "editor" && isMarksOnly ? "text" : `heading.${heading[1]}`;
  }
  switch (name) {
    case "FencedCode":
    case "CodeBlock":
      return "code.block";
    case "Blockquote":
      return "quote";
    case "Table":
      return "table";
    case "OrderedList":
      return "list.number";
    case "BulletList":
      return node.getChild("ListItem")?.getChild("Task") ? "list.task" : "list.bullet";
    default:
      return null;
  }
}

const quotePrefix = (text: string) => /^[ \t]*(?:>[ \t]?)*/.exec(text)![0].replace(/[ \t]+$/, "");

function hasAncestor(node: SyntaxNode, name: string): boolean {
  for (let up = node.parent; up; up = up.parent) if (up.name === name) return true;
  return false;
}

/// Whether a block may carry a comment: top-level blocks, tables anywhere, and pictures directly in a quote.
export function canCarryComment(node: SyntaxNode, doc: LineSource): boolean {
  if (node.parent?.type.isTop || node.name === "Table") return true;
  return isImageParagraph(node, doc) && hasAncestor(node, "Blockquote") && !hasAncestor(node, "ListItem");
}

/// The comment line a block may carry (the line directly above it), or null when the block can carry none there.
export function blockCommentLine(node: SyntaxNode, doc: LineSource): { from: number; to: number; text: string } | null {
  const blockLine = doc.lineAt(node.from);
  if (blockLine.number === 1 || !canCarryComment(node, doc)) return null;
  const above = doc.line(blockLine.number - 1);
  // Only a comment block of its own on that line, not a comment line that belongs to the block
  // before (a list item's, or a line of indented code).
  let before = node.prevSibling;
  while (before && before.name === "QuoteMark") before = before.prevSibling;
  if (!before || before.name !== "CommentBlock" || before.from < above.from || before.to > above.to) return null;
  // A picture in a quote takes only a comment inside the same quote.
  const isQuotedImage = !node.parent?.type.isTop && node.name !== "Table";
  if (isQuotedImage && quotePrefix(above.text) !== quotePrefix(blockLine.text)) return null;
  return { from: above.from, to: above.to, text: above.text };
}

/// The settings a block's comment gives it, or null.
export function blockSettingsOf(node: SyntaxNode, doc: LineSource, reading: RoleReading = "editor"): Settings | null {
  const role = blockSettingsRole(node, doc, reading);
  const comment = role && blockCommentLine(node, doc);
  return role && comment ? readBlockSettings(comment.text, role) : null;
}

/// A copy of a block's settings with one dotted key set, or deleted when the value is null.
export function withBlockParam(settings: Settings | null, key: string, value: string | number | null): Settings {
  const next = cloneSettings(settings ?? {});
  if (value === null) deletePath(next, key);
  else setPath(next, key, value);
  return next;
}

/// What a comment line written for a block starts with: inside a quote the quote markers, so that
/// the comment stays in it; elsewhere the block's indentation.
export function blockCommentPrefix(node: SyntaxNode, doc: LineSource): string {
  const text = doc.lineAt(node.from).text;
  return hasAncestor(node, "Blockquote") ? `${quotePrefix(text)} ` : /^[ \t]*/.exec(text)![0];
}

/// The one change that gives a block new settings: the comment above it replaced, removed or inserted; null for none.
export function blockSettingsChange(
  node: SyntaxNode,
  doc: LineSource,
  settings: Settings,
  reading: RoleReading = "editor",
): TextChange | null {
  const role = blockSettingsRole(node, doc, reading);
  if (!role || !canCarryComment(node, doc)) return null;
  const line = doc.lineAt(node.from);
  const text = writeBlockSettings(settings, role, blockCommentPrefix(node, doc));
  const comment = blockCommentLine(node, doc);
  const hasComment = comment !== null && readBlockSettings(comment.text, role) !== null;
  if (comment && hasComment) {
    if (text === comment.text) return null;
    return text === "" ? { from: comment.from, to: line.from, insert: "" } : { from: comment.from, to: comment.to, insert: text };
  }
  if (text === "") return null;
  return { from: line.from, insert: text + lineEndAt(doc, line.to) };
}

// The line end a document uses after a line ("\n" when it is the last).
function lineEndAt(doc: LineSource, at: number): string {
  return doc.sliceString(at, at + 2) === "\r\n" ? "\r\n" : "\n";
}
