// What is active at the caret, as the toolbar and the format sidebar read it from the document
// store. The block at the caret carries an element counter, so a reader can tell a move to
// another block from an edit of the same one even when both look alike.
import type { EditorState } from "@codemirror/state";
import type { ViewUpdate } from "@codemirror/view";
import { formatStateOf, type FormatState, type OwnBlock } from "../format/state";
import { pictureAt } from "../pictures/model";
import { withTableState } from "../tables/state";

/// The format state with the element counter on its block.
export type CaretFormats = Omit<FormatState, "own"> & { own: (OwnBlock & { element: number }) | null };

/// What the formats source publishes: the caret's formats, or that a running row is being edited.
export type PublishedFormats = CaretFormats | { running: true };

/// The format state at the caret, table column and row included, and the picture there with its texts.
export function caretFormatState(state: EditorState): FormatState {
  const formats = withTableState(formatStateOf(state), state);
  const picture = pictureAt(state, state.selection.main.head);
  if (!picture) return formats;
  const own = formats.own && { ...formats.own, alt: picture.alt, title: picture.title, isInlineImage: picture.isInline };
  return { ...formats, image: true, own };
}

/// Publishes the formats of one editor.
export class FormatsSource {
  #publish: (formats: PublishedFormats) => void;
  // The start of the last block the caret was in, mapped through later edits, and its counter.
  // Text inserted at the start may be typed into the block or be lines written before it (a
  // settings line above the first block): the start is followed both ways.
  #block: { key: string; from: number; after: number } | null = null;
  #element = 0;
  #isRunning = false;
  #last = "";

  #schedule: () => void;
  #isDue = false;

  /// `schedule` asks for the idle send, which calls `flush`.
  constructor(publish: (formats: PublishedFormats) => void, schedule: () => void) {
    this.#publish = publish;
    this.#schedule = schedule;
  }

  /// Follows an editor update: the block's start moves with edits before it, and the formats are
  /// worked out at the idle send, not on every key.
  update(update: Pick<ViewUpdate, "docChanged" | "selectionSet" | "transactions" | "changes" | "state">): void {
    const block = this.#block;
    if (update.docChanged && block)
      this.#block = { key: block.key, from: update.changes.mapPos(block.from, -1), after: update.changes.mapPos(block.after, 1) };
    if (update.docChanged || update.selectionSet || update.transactions.length > 0) {
      this.#isDue = true;
      this.#schedule();
    }
  }

  /// The idle send: publishes the formats of a state when an update called for them.
  flush(state: EditorState): void {
    if (this.#isDue) this.send(state);
  }

  /// A new text: the block there counts as another one.
  reset(state: EditorState): void {
    this.#block = null;
    this.send(state);
  }

  /// Whether a running header or footer row is being edited.
  setRunning(isRunning: boolean, state: EditorState | null): void {
    this.#isRunning = isRunning;
    if (isRunning) this.#emit({ running: true });
    else if (state) this.send(state);
  }

  /// Publishes the formats of a state.
  send(state: EditorState): void {
    this.#isDue = false;
    if (this.#isRunning) return this.#emit({ running: true });
    const format = caretFormatState(state);
    let own: CaretFormats["own"] = null;
    if (format.own) {
      const block = this.#block;
      const from = format.own.from;
      if (!block || (block.from !== from && block.after !== from) || block.key !== format.own.key) this.#element++;
      this.#block = { key: format.own.key, from, after: from };
      own = { ...format.own, element: this.#element };
    }
    this.#emit({ ...format, own });
  }

  // The store is written only when something changed, so typing does not redraw the toolbar.
  #emit(formats: PublishedFormats): void {
    const text = JSON.stringify(formats);
    if (text === this.#last) return;
    this.#last = text;
    this.#publish(formats);
  }
}
