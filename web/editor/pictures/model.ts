// Pictures as the text writes them: which are block pictures, their path, alt text and title,
// and how their markup is written back.
import { syntaxTree } from "@codemirror/language";
import type { EditorState, Text } from "@codemirror/state";
import type { SyntaxNode } from "@lezer/common";
import { decodedTarget } from "../../pictures/links";

/// A picture of the text with its place.
export interface PictureAt {
  path: string;
  alt: string;
  title: string;
  from: number;
  to: number;
  node: SyntaxNode;
  isInline: boolean;
  isCell: boolean;
}

const unescaped = (text: string) => text.replace(/\\([!-/:-@[-`{-~])/g, "$1");
const blockHosts = new Set(["Link", "TableCell", "ListItem"]);

/// Whether an image is a block picture: alone on its line (after quote marks), outside links,
/// table cells and list items.
export function isBlockPicture(image: SyntaxNode, doc: Text): boolean {
  const line = doc.lineAt(image.from);
  if (image.to > line.to) return false;
  for (let up = image.parent; up; up = up.parent) if (blockHosts.has(up.name)) return false;
  return /^[ \t>]*$/.test(doc.sliceString(line.from, image.from)) && /^[ \t]*$/.test(doc.sliceString(image.to, line.to));
}

// A cell picture is alone in its cell, or alone inside a link that is alone there.
function isCellPicture(image: SyntaxNode, doc: Text): boolean {
  let inner: SyntaxNode = image;
  if (image.parent?.name === "Link" && isExactLink(image.parent, image)) inner = image.parent;
  const cell = inner.parent;
  if (cell?.name !== "TableCell") return false;
  return doc.sliceString(cell.from, inner.from).trim() === "" && doc.sliceString(inner.to, cell.to).trim() === "";
}

function isExactLink(link: SyntaxNode, image: SyntaxNode): boolean {
  const marks = link.getChildren("LinkMark");
  return marks.length >= 2 && marks[0].to === image.from && marks[1].from === image.to;
}

/// The picture record of an `Image` node, or null for an image without a destination.
export function pictureOfNode(state: EditorState, image: SyntaxNode): PictureAt | null {
  const url = image.getChild("URL");
  if (!url) return null;
  const doc = state.doc;
  const marks = image.getChildren("LinkMark");
  const alt = marks.length >= 2 ? unescaped(doc.sliceString(marks[0].to, marks[1].from)) : "";
  const titleNode = image.getChild("LinkTitle");
  const title = titleNode ? unescaped(doc.sliceString(titleNode.from + 1, titleNode.to - 1)) : "";
  const isInline = !isBlockPicture(image, doc);
  let { from, to } = image;
  if (image.parent?.name === "Link" && isExactLink(image.parent, image)) ({ from, to } = image.parent);
  return {
    path: decodedTarget(doc.sliceString(url.from, url.to)),
    alt,
    title,
    from,
    to,
    node: image,
    isInline,
    isCell: isInline && isCellPicture(image, doc),
  };
}

/// The innermost picture around a position, or null.
export function pictureAt(state: EditorState, position: number): PictureAt | null {
  for (let node: SyntaxNode | null = syntaxTree(state).resolveInner(position, 1); node; node = node.parent) {
    if (node.name === "Image") return pictureOfNode(state, node);
  }
  for (let node: SyntaxNode | null = syntaxTree(state).resolveInner(position, -1); node; node = node.parent) {
    if (node.name === "Image") return pictureOfNode(state, node);
  }
  return null;
}

/// A path as the markup writes it: encoded when it holds white space, parentheses or brackets.
export function pathInMarkup(path: string): string {
  if (!/[\s()<>]/.test(path)) return path;
  return encodeURI(path).replace(/\(/g, "%28").replace(/\)/g, "%29");
}

/// The markup of a picture.
export function markupOf(picture: { alt: string; path: string; title: string }): string {
  const alt = picture.alt.replace(/[\\[\]]/g, "\\$&");
  const title = picture.title ? ` "${picture.title.replace(/[\\"]/g, "\\$&")}"` : "";
  return `![${alt}](${pathInMarkup(picture.path)}${title})`;
}
