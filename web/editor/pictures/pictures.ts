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
import { addPictureFiles, imageDefaults, imageTheme, imageUrlResolver, markdownView } from "../core/facets";
import { userEvents } from "../core/tags";
import { decodedTarget } from "../../pictures/links";
import { markupOf, pathInMarkup, pictureAt, pictureOfNode, type PictureAt } from "./model";
import { BlockPictureWidget, InlinePictureWidget } from "./widgets";
import type { DropPlace } from "../component";
import { dropPlaces, placeAt, placeAtPoint, setDropCaret } from "./drop";
import { pictureHandlers } from "./resize";
import { pictureDragging } from "./drag";
import { pictureMarks } from "./marks";
import { themedPath } from "./theme";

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

// What a block picture's own settings and the image look make of it: its width in points, its
// shadow word and the path it shows in the current theme.
function blockLook(state: EditorState, image: SyntaxNode, path: string) {
  const paragraph = image.parent;
  const settings = (paragraph && blockSettingsOf(paragraph, state.doc, "editor")) || {};
  const width = typeof settings.width === "number" && settings.width > 0 ? settings.width : null;
  const shadow = typeof settings.shadow === "string" ? settings.shadow : state.facet(imageDefaults).shadow;
  return { width, shadow, path: themedPath(path, settings, state.facet(imageTheme)) };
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
        let widget: InlinePictureWidget | BlockPictureWidget;
        if (picture.isInline) widget = new InlinePictureWidget(picture.path, picture.alt, picture.title, version, picture.isCell, resolve);
        else {
          const look = blockLook(state, node.node, picture.path);
          const shown = look.path === picture.path ? version : (known.get(look.path) ?? 0);
          widget = new BlockPictureWidget(look.path, picture.alt, picture.title, shown, look.width, resolve, look.shadow);
        }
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
      const isResolver =
        update.state.facet(imageUrlResolver) !== update.startState.facet(imageUrlResolver) ||
        update.state.facet(imageTheme) !== update.startState.facet(imageTheme) ||
        update.state.facet(imageDefaults) !== update.startState.facet(imageDefaults);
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

// A picture copied as image data rather than as a file reaches the paste event of the web view
// as nothing at all; the clipboard itself still gives it.
async function clipboardPictures(): Promise<File[]> {
  const files: File[] = [];
  for (const item of await navigator.clipboard.read()) {
    const type = item.types.find((each) => each.startsWith("image/"));
    if (type) files.push(new File([await item.getType(type)], "image." + type.slice(6).replace("svg+xml", "svg"), { type }));
  }
  return files;
}

const handlers = EditorView.domEventHandlers({
  paste(event, view) {
    if (view.state.facet(markdownView)) return false;
    const files = pictureFilesOf(event.clipboardData?.files);
    if (files.length > 0) {
      event.preventDefault();
      return view.state.facet(addPictureFiles)(files, null);
    }
    if (event.clipboardData?.types.length !== 0 || typeof navigator.clipboard?.read !== "function") return false;
    event.preventDefault();
    // A clipboard that cannot be read held nothing to paste here.
    void clipboardPictures().then(
      (found) => found.length > 0 && view.state.facet(addPictureFiles)(found, null),
      () => undefined,
    );
    return true;
  },
  dragover(event, view) {
    if (!event.dataTransfer?.types.includes("Files")) return false;
    event.preventDefault();
    view.dispatch({ effects: setDropCaret.of(placeAtPoint(view, event.clientX, event.clientY)) });
    return false;
  },
  dragleave(event, view) {
    if (!(event.relatedTarget instanceof Node) || !view.dom.contains(event.relatedTarget))
      view.dispatch({ effects: setDropCaret.of(null) });
    return false;
  },
  drop(event, view) {
    const files = pictureFilesOf(event.dataTransfer?.files);
    if (files.length === 0) return false;
    event.preventDefault();
    const place = placeAtPoint(view, event.clientX, event.clientY);
    view.dispatch({ effects: setDropCaret.of(null) });
    return view.state.facet(addPictureFiles)(files, place ?? { pos: view.state.selection.main.head });
  },
});

// An ink picture's shape filled with the text colour.
const inkMask = {
  backgroundColor: "currentColor",
  maskImage: "var(--ink)",
  maskSize: "100% 100%",
  maskRepeat: "no-repeat",
  WebkitMaskImage: "var(--ink)",
  WebkitMaskSize: "100% 100%",
  WebkitMaskRepeat: "no-repeat",
};

const theme = EditorView.baseTheme({
  ".cm-image": { display: "inline-flex", flexDirection: "column", alignItems: "center", maxWidth: "100%", verticalAlign: "top" },
  ".cm-image-picture": { position: "relative", display: "inline-block", maxWidth: "100%", lineHeight: "0" },
  // The img is positioned so it paints over the shape shadow placed before it.
  ".cm-image-picture img": { position: "relative", maxWidth: "100%", height: "auto" },
  ".cm-image-opaque .cm-image-picture img": { boxShadow: "var(--image--shadow, none)" },
  ".cm-image-shadow": {
    position: "absolute",
    left: "calc(-1 * var(--room))",
    top: "calc(var(--y) - var(--room))",
    width: "calc(100% + 2 * var(--room))",
    height: "calc(100% + 2 * var(--room))",
    opacity: "var(--opacity)",
    pointerEvents: "none",
  },
  // Ink pictures keep their img for size and events, and show their shape in the text colour.
  ".cm-ink img": { opacity: "0" },
  ".cm-image-ink": {
    position: "absolute",
    inset: "0",
    pointerEvents: "none",
    ...inkMask,
  },
  ".cm-inline-image.cm-ink": {
    display: "inline-block",
    lineHeight: "0",
    ...inkMask,
  },
  ".cm-image-caption": { fontSize: "0.9em", opacity: "0.75", marginTop: "0.3em" },
  ".cm-image-handle": { position: "absolute", top: "50%", width: "6px", height: "32px", marginTop: "-16px", cursor: "ew-resize" },
  ".cm-image-handle-left": { left: "-3px" },
  ".cm-image-handle-right": { right: "-3px" },
  ".cm-image-resizing img": { outline: "1px solid currentColor" },
  ".cm-image-selected img": { outline: "2px solid var(--accent, Highlight)" },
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
  ".cm-image-missing[data-reason]::after": { content: "attr(data-reason)", display: "block", marginTop: "0.3em" },
});

/// The picture extensions of the editor.
export function pictures(): Extension {
  return [versions, pictureView, handlers, pictureHandlers, pictureDragging, pictureMarks, dropPlaces(), theme];
}

/// Inserts picture links at a drop place (the place at the caret without one), the caret after them.
export function insertImages(view: EditorView, paths: readonly string[], place: DropPlace | null = null): void {
  if (paths.length === 0) return;
  const { state } = view;
  const range = state.selection.main;
  const at = place?.kind ? place : placeAt(state, place?.pos ?? range.head);
  const links = paths.map((path) => `![](${pathInMarkup(path)})`);
  const block = links.join("\n\n");
  let from = at.pos;
  let to = at.pos;
  let insert: string;
  let caret: number;
  if (at.kind === "inline") {
    if (range.head === at.pos) ({ from, to } = range);
    insert = links.join("");
    caret = from + insert.length;
  } else if (at.kind === "line") {
    const line = state.doc.lineAt(at.pos);
    ({ from, to } = line);
    const before = line.number > 1 && state.doc.line(line.number - 1).text.trim() !== "" ? "\n" : "";
    const after = line.number < state.doc.lines && state.doc.line(line.number + 1).text.trim() !== "" ? "\n" : "";
    insert = before + block + after;
    caret = from + before.length + block.length;
  } else if (at.kind === "before") {
    insert = block + "\n\n";
    caret = from + block.length;
  } else {
    insert = "\n\n" + block;
    caret = from + insert.length;
  }
  view.dispatch({
    changes: { from, to, insert },
    selection: EditorSelection.cursor(caret),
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
