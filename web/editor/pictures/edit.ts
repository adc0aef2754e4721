// Removing, moving and copying pictures with what belongs to them.
import { EditorSelection, type EditorState } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import type { DropPlace } from "../component";
import { userEvents } from "../core/tags";
import { blockSettingsComment } from "../structure/structure";
import { pictureAt, type PictureAt } from "./model";

const isBlankLine = (text: string) => /^[ \t>]*$/.test(text);

/// What removing a picture takes: an inline one's range, or a block one's line with its settings
/// comment and the blank line after it (the line break before it at the end of the text).
export function removalRange(state: EditorState, picture: PictureAt): { from: number; to: number } {
  if (picture.isInline) return { from: picture.from, to: picture.to };
  const doc = state.doc;
  const line = doc.lineAt(picture.from);
  const comment = picture.node.parent ? blockSettingsComment(doc, picture.node.parent) : null;
  let from = comment ? doc.line(comment.line).from : line.from;
  let to = line.to;
  if (line.number < doc.lines) {
    const next = doc.line(line.number + 1);
    if (!isBlankLine(next.text)) to = next.from;
    else to = line.number + 1 < doc.lines ? doc.line(line.number + 2).from : next.to;
  } else if (from > 0) from -= 1;
  return { from, to };
}

/// Deletes the picture at a position with what belongs to it.
export function deletePicture(view: EditorView, position: number): boolean {
  const { state } = view;
  const picture = pictureAt(state, position);
  if (!picture) return false;
  const { from, to } = removalRange(state, picture);
  const at = Math.min(from, state.doc.length - (to - from));
  view.dispatch({
    changes: { from, to },
    selection: EditorSelection.cursor(Math.max(0, at)),
    scrollIntoView: true,
    userEvent: userEvents.deleteImage,
  });
  return true;
}

/// Moves a picture to a drop place, or copies it there; a move onto its own place does nothing.
export function dropPicture(view: EditorView, picture: PictureAt, place: DropPlace, isCopy: boolean): boolean {
  const { state } = view;
  const removal = removalRange(state, picture);
  if (!isCopy && place.pos >= removal.from && place.pos <= removal.to) return false;
  let markup = state.sliceDoc(picture.from, picture.to);
  const comment = !picture.isInline && picture.node.parent ? blockSettingsComment(state.doc, picture.node.parent) : null;
  if (comment) markup = state.doc.line(comment.line).text.replace(/^[ \t>]*/, "") + "\n" + markup;
  const kind = place.kind ?? "inline";
  let insert = markup;
  let from = place.pos;
  let to = place.pos;
  if (kind === "line") {
    const line = state.doc.lineAt(place.pos);
    ({ from, to } = line);
    const before = line.number > 1 && state.doc.line(line.number - 1).text.trim() !== "" ? "\n" : "";
    const after = line.number < state.doc.lines && state.doc.line(line.number + 1).text.trim() !== "" ? "\n" : "";
    insert = before + markup + after;
  } else if (kind === "before") insert = markup + "\n\n";
  else if (kind === "after") insert = "\n\n" + markup;
  const end = from + insert.length - (kind === "before" ? 2 : 0) - (kind === "line" && insert.endsWith("\n") && markup !== insert ? 1 : 0);
  const changes = state.changes(isCopy ? [{ from, to, insert }] : [{ from, to, insert }, removal]);
  view.dispatch({
    changes,
    selection: EditorSelection.cursor(changes.mapPos(from, -1) + (end - from)),
    scrollIntoView: true,
    userEvent: isCopy ? userEvents.image : userEvents.moveImage,
  });
  return true;
}
