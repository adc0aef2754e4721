// Pictures in the formatted view: widgets in place of their markup, picture versions raised when
// files change, pasted and dropped picture files, and the picture commands of the editor store.
import { syntaxTree } from "@codemirror/language";
import {
  EditorSelection,
  RangeSetBuilder,
  StateEffect,
  StateField,
  Transaction,
  type EditorState,
  type Extension,
  type Range,
} from "@codemirror/state";
import { Decoration, EditorView, ViewPlugin, type DecorationSet, type ViewUpdate } from "@codemirror/view";
import type { SyntaxNode } from "@lezer/common";
import { blockSettingsOf } from "../../document";
import { blockSettingsComment } from "../structure/structure";
import { addPictureFiles, imageUrlResolver, markdownView } from "../core/facets";
import { userEvents } from "../core/tags";
import { decodedTarget } from "../../pictures/links";
import { markupOf, pathInMarkup, pictureAt, pictureOfNode, type PictureAt } from "./model";
import { BlockPictureWidget, InlinePictureWidget } from "./widgets";
import { pictureHandlers } from "./resize";

/// Raises the version of picture paths whose files changed, so their widgets load anew.
export const picturesChangedEffect = StateEffect.define<readonly string[]>();

const versions = StateField.define<ReadonlyMap<string, number>>({
  create: () => new Map(),
  update(value, tr) {
    let next: Map<string, number> | null = null;
    for (const effect of tr.effects) {
      if (!effect.is(picturesChangedEffect)) continue;
      next ??= new Map(value);
      for (const path of effect.value) next.set(path, (next.get(path) ?? 0) + 1);
    }
    return next ?? value;
  },
});

// The width setting of a block picture's own settings, in points.
function widthOf(state: EditorState, image: SyntaxNode): number | null {
  const paragraph = image.parent;
  if (!paragraph) return null;
  const width = blockSettingsOf(paragraph, state.doc, "editor")?.width;
  return typeof width === "number" && width > 0 ? width : null;
}

function build(view: EditorView): { decorations: DecorationSet; atoms: DecorationSet } {
  const { state } = view;
  if (state.facet(markdownView)) return { decorations: Decoration.none, atoms: Decoration.none };
  const resolve = state.facet(imageUrlResolver);
  const known = state.field(versions);
  const ranges: Range<Decoration>[] = [];
  const tree = syntaxTree(state);
  for (const { from, to } of view.visibleRanges) {
    tree.iterate({
      from,
      to,
      enter(node) {
        if (node.name !== "Image") return;
        const picture = pictureOfNode(state, node.node);
        if (!picture) return false;
        const version = known.get(picture.path) ?? 0;
        const widget = picture.isInline
          ? new InlinePictureWidget(picture.path, picture.alt, picture.title, version, picture.isCell, resolve)
          : new BlockPictureWidget(picture.path, picture.alt, picture.title, version, widthOf(state, node.node), resolve);
        ranges.push(Decoration.replace({ widget }).range(picture.from, picture.to));
        return false;
      },
    });
  }
  ranges.sort((a, b) => a.from - b.from);
  const builder = new RangeSetBuilder<Decoration>();
  let end = -1;
  for (const range of ranges) {
    if (range.from < end) continue;
    builder.add(range.from, range.to, range.value);
    end = range.to;
  }
  const decorations = builder.finish();
  return { decorations, atoms: decorations };
}

const pictureView = ViewPlugin.fromClass(
  class {
    decorations: DecorationSet;
    atoms: DecorationSet;
    constructor(view: EditorView) {
      ({ decorations: this.decorations, atoms: this.atoms } = build(view));
    }
    update(update: ViewUpdate) {
      const isTree = syntaxTree(update.state) !== syntaxTree(update.startState);
      const isVersion = update.state.field(versions) !== update.startState.field(versions);
      const isResolver = update.state.facet(imageUrlResolver) !== update.startState.facet(imageUrlResolver);
      if (
        update.docChanged ||
        update.viewportChanged ||
        isTree ||
        isVersion ||
        isResolver ||
        update.transactions.some((tr) => tr.reconfigured)
      ) {
        ({ decorations: this.decorations, atoms: this.atoms } = build(update.view));
      }
    }
  },
  {
    decorations: (plugin) => plugin.decorations,
    provide: (plugin) => EditorView.atomicRanges.of((view) => view.plugin(plugin)?.atoms ?? Decoration.none),
  },
);

const pictureFilesOf = (list: FileList | null | undefined): File[] => [...(list ?? [])].filter((file) => file.type.startsWith("image/"));

const handlers = EditorView.domEventHandlers({
  paste(event, view) {
    const files = pictureFilesOf(event.clipboardData?.files);
    if (files.length === 0 || view.state.facet(markdownView)) return false;
    event.preventDefault();
    return view.state.facet(addPictureFiles)(files, view.state.selection.main.head);
  },
  dragover(event) {
    if (event.dataTransfer?.types.includes("Files")) event.preventDefault();
    return false;
  },
  drop(event, view) {
    const files = pictureFilesOf(event.dataTransfer?.files);
    if (files.length === 0) return false;
    event.preventDefault();
    const position = view.posAtCoords({ x: event.clientX, y: event.clientY }) ?? view.state.selection.main.head;
    return view.state.facet(addPictureFiles)(files, position);
  },
});

const theme = EditorView.baseTheme({
  ".cm-image": { display: "inline-flex", flexDirection: "column", alignItems: "center", maxWidth: "100%", verticalAlign: "top" },
  ".cm-image-picture": { position: "relative", display: "inline-block", maxWidth: "100%", lineHeight: "0" },
  ".cm-image-picture img": { maxWidth: "100%", height: "auto" },
  ".cm-image-caption": { fontSize: "0.9em", opacity: "0.75", marginTop: "0.3em" },
  ".cm-image-handle": { position: "absolute", top: "50%", width: "6px", height: "32px", marginTop: "-16px", cursor: "ew-resize" },
  ".cm-image-handle-left": { left: "-3px" },
  ".cm-image-handle-right": { right: "-3px" },
  ".cm-image-resizing img": { outline: "1px solid currentColor" },
  ".cm-inline-image img": { height: "1.25em", verticalAlign: "text-bottom" },
  ".cm-cell-image img": { height: "auto", maxWidth: "100%" },
  ".cm-image-missing": {
    display: "inline-block",
    minWidth: "4em",
    padding: "0.8em 1em",
    border: "1px dashed currentColor",
    borderRadius: "4px",
    opacity: "0.6",
    fontSize: "0.9em",
  },
  ".cm-image-missing::before": { content: "attr(data-text)" },
});

/// The picture extensions of the editor.
export function pictures(): Extension {
  return [versions, pictureView, handlers, pictureHandlers, theme];
}

/// Inserts picture links at a place (the caret without one), the caret after them.
export function insertImages(view: EditorView, paths: readonly string[], position: number | null = null): void {
  if (paths.length === 0) return;
  const { state } = view;
  const range = state.selection.main;
  const at = position ?? range.head;
  const line = state.doc.lineAt(at);
  const links = paths.map((path) => `![](${pathInMarkup(path)})`);
  const isBlankLine = line.text.trim() === "";
  let insert: string;
  let from = at;
  let to = position === null ? range.to : at;
  if (position === null) from = range.from;
  if (isBlankLine) {
    // An empty line takes the pictures as blocks, kept apart from the text around them.
    from = line.from;
    to = line.to;
    const before = line.number > 1 && state.doc.line(line.number - 1).text.trim() !== "" ? "\n" : "";
    const after = line.number < state.doc.lines && state.doc.line(line.number + 1).text.trim() !== "" ? "\n" : "";
    insert = before + links.join("\n\n") + after;
  } else insert = links.join("");
  view.dispatch({
    changes: { from, to, insert },
    selection: EditorSelection.cursor(from + insert.length - (isBlankLine && insert.endsWith("\n") ? 1 : 0)),
    scrollIntoView: true,
    userEvent: userEvents.image,
  });
  view.focus();
}

// The URL text of a picture.
function urlOf(picture: PictureAt): { from: number; to: number } | null {
  const url = picture.node.getChild("URL");
  return url ? { from: url.from, to: url.to } : null;
}

/// Points the picture at a position to a new path.
export function setImagePath(view: EditorView, position: number, path: string): boolean {
  const picture = pictureAt(view.state, position);
  const url = picture && urlOf(picture);
  if (!url) return false;
  view.dispatch({ changes: { ...url, insert: pathInMarkup(path) }, userEvent: userEvents.image });
  return true;
}

/// Points every picture whose decoded path is a key of the map to its value, out of the history.
export function relinkImages(view: EditorView, paths: ReadonlyMap<string, string>): number {
  const { state } = view;
  const changes: { from: number; to: number; insert: string }[] = [];
  syntaxTree(state).iterate({
    enter(node) {
      if (node.name !== "Image") return;
      const url = node.node.getChild("URL");
      if (!url) return;
      const next = paths.get(decodedTarget(state.sliceDoc(url.from, url.to)));
      if (next !== undefined) changes.push({ from: url.from, to: url.to, insert: pathInMarkup(next) });
    },
  });
  if (changes.length > 0) view.dispatch({ changes, annotations: Transaction.addToHistory.of(false) });
  return changes.length;
}

/// Sets the alt text or the title of the picture at the caret.
export function setImageText(view: EditorView, field: "alt" | "title", text: string): void {
  const picture = pictureAt(view.state, view.state.selection.main.head);
  if (!picture || picture[field] === text) return;
  const { node } = picture;
  const url = view.state.sliceDoc(node.getChild("URL")!.from, node.getChild("URL")!.to);
  const markup = markupOf({ ...picture, [field]: text, path: picture.path }).replace(`(${pathInMarkup(picture.path)}`, `(${url}`);
  view.dispatch({ changes: { from: node.from, to: node.to, insert: markup }, userEvent: userEvents.formatImage });
}

const isBlankLine = (text: string) => /^[ \t>]*$/.test(text);

/// Deletes the picture at a position: an inline one by its range, a block one with its line, its
/// settings comment and the blank line after it.
export function deletePicture(view: EditorView, position: number): boolean {
  const { state } = view;
  const picture = pictureAt(state, position);
  if (!picture) return false;
  let { from, to } = picture;
  if (!picture.isInline) {
    const doc = state.doc;
    const line = doc.lineAt(picture.from);
    const comment = picture.node.parent ? blockSettingsComment(doc, picture.node.parent) : null;
    from = comment ? doc.line(comment.line).from : line.from;
    to = line.to;
    if (line.number < doc.lines) {
      const next = doc.line(line.number + 1);
      if (!isBlankLine(next.text)) to = next.from;
      else to = line.number + 1 < doc.lines ? doc.line(line.number + 2).from : next.to;
    } else if (from > 0) from -= 1;
  }
  const at = Math.min(from, state.doc.length - (to - from));
  view.dispatch({
    changes: { from, to },
    selection: EditorSelection.cursor(Math.max(0, at)),
    scrollIntoView: true,
    userEvent: userEvents.deleteImage,
  });
  return true;
}
