// The outline of one editor: publishes its headings, the active and the focused sections, and
// carries out what the outline sidebar asks: select, focus, move, rename and re-level.
import { ChangeSet, Transaction, type TransactionSpec } from "@codemirror/state";
import { EditorView, type ViewUpdate } from "@codemirror/view";
import { isolateHistory } from "@codemirror/commands";
import { focusOf, outlineChange, setFocus } from "../focus/focus";
import { userEvents } from "../core/tags";
import { slideThrough } from "../moves";
import { scrollToPosition } from "../pagination";
import { activeIndex, headingText, KeptEntries, sectionRange, type OutlineEntry } from "./entries";
import { dropLevel, moveSection, renameChanges, setLevelSpec, type DropTarget } from "./model";

/// A section as the document store publishes it.
export type Section = { id: string; title: string; level: number };

/// Where the outline publishes what it found.
export interface OutlineSink {
  sections(sections: Section[]): void;
  active(index: number): void;
  focused(range: { first: number; last: number } | null): void;
}

const outOfHistory = [Transaction.addToHistory.of(false), outlineChange.of(true)];

/// The outline model of an editor.
export class OutlineModel {
  #view: () => EditorView | null;
  #sink: Partial<OutlineSink>;
  #key = "";
  #active = -2;
  #focused = "";
  #rename: { from: number; revert: ChangeSet | null } | null = null;
  #kept = new KeptEntries();

  constructor(view: () => EditorView | null, sink: Partial<OutlineSink> = {}) {
    this.#view = view;
    this.#sink = sink;
  }

  /// The current entries.
  entries(): OutlineEntry[] {
    const view = this.#view();
    return view ? this.#kept.of(view.state) : [];
  }

  /// Publishes the sections when their levels or ids changed, the active one and the focused range.
  send(): void {
    const view = this.#view();
    if (!view) return;
    const entries = this.#kept.of(view.state);
    const key = JSON.stringify(entries.map((entry) => [entry.level, entry.id]));
    if (key !== this.#key) {
      this.#key = key;
      this.#sink.sections?.(entries.map(({ id, title, level }) => ({ id, title, level })));
    }
    const active = activeIndex(entries, view.state.selection.main.head);
    if (active !== this.#active) {
      this.#active = active;
      this.#sink.active?.(active);
    }
    const focused = this.#focusedRange(entries);
    const focusedKey = JSON.stringify(focused);
    if (focusedKey !== this.#focused) {
      this.#focused = focusedKey;
      this.#sink.focused?.(focused);
    }
  }

  #focusedRange(entries: readonly OutlineEntry[]): { first: number; last: number } | null {
    const view = this.#view();
    const focus = view && focusOf(view.state);
    if (!focus) return null;
    const inside = entries.map((entry, i) => [entry, i] as const).filter(([entry]) => entry.block >= focus.from && entry.from < focus.end);
    return inside.length ? { first: inside[0][1], last: inside[inside.length - 1][1] } : null;
  }

  // The caret at a heading's text, scrolled to the top or into view.
  #caretAt(entry: OutlineEntry, extra: TransactionSpec = {}, y: "start" | "nearest" = "start"): void {
    const view = this.#view()!;
    const pos = this.#textOf(entry);
    view.dispatch({
      ...extra,
      selection: { anchor: pos },
      effects: [...[extra.effects ?? []].flat(), EditorView.scrollIntoView(pos, { y, yMargin: 24 })],
    });
  }

  #textOf(entry: OutlineEntry): number {
    const text = headingText(this.#view()!.state, entry.from);
    return text ? text.from : entry.from;
  }

  /// Puts the caret at a heading; outside the focused sections it focuses that one instead.
  select(index: number, isFocused = false): void {
    const view = this.#view();
    const entries = this.entries();
    const entry = entries[index];
    if (!view || !entry) return;
    const focused = this.#focusedRange(entries);
    if (focusOf(view.state) && (!focused || index < focused.first || index > focused.last)) return this.focusSection(index, isFocused);
    // A jump: the heading's page (or line) is brought to the top smoothly.
    const pos = this.#textOf(entry);
    view.dispatch({ selection: { anchor: pos } });
    scrollToPosition(view, pos);
    if (isFocused) view.focus();
    this.send();
  }

  /// Focuses a heading's section, or ends section focus with null.
  focusSection(index: number | null, isFocused = false): void {
    const view = this.#view();
    if (!view) return;
    if (index === null) {
      const top = view.scrollDOM?.scrollTop;
      view.dispatch({ effects: setFocus.of(null) });
      if (top !== undefined) view.scrollDOM.scrollTop = top;
    } else {
      const entries = this.entries();
      if (!entries[index]) return;
      this.#caretAt(entries[index], { effects: setFocus.of(sectionRange(view.state, entries, index)) });
    }
    if (isFocused) view.focus();
    this.send();
  }

  /// Whether a dragged entry may go to a target.
  canDrop(index: number, target: DropTarget): boolean {
    return dropLevel(this.entries(), index, target) !== null;
  }

  /// Moves an entry's section to a target; the section focus follows a focused moved section.
  move(index: number, target: DropTarget): void {
    const view = this.#view();
    const entries = this.entries();
    if (!view) return;
    const spec = moveSection(view.state, entries, index, target);
    if (!spec) return;
    const focus = focusOf(view.state);
    const wasFocused = focus !== null && focus.from === sectionRange(view.state, entries, index).from;
    const { slide, ...transaction } = spec;
    const dispatch = () => view.dispatch(focus && !wasFocused ? { ...transaction, effects: setFocus.of(null) } : transaction);
    if (slide) slideThrough(view, slide, dispatch);
    else dispatch();
    if (wasFocused) {
      const moved = activeIndex(this.entries(), view.state.selection.main.head);
      view.dispatch({ effects: setFocus.of(sectionRange(view.state, this.entries(), moved)) });
    }
    this.send();
  }

  /// Starts renaming an entry.
  startRename(index: number): void {
    const entry = this.entries()[index];
    this.#rename = entry ? { from: entry.from, revert: null } : null;
  }

  #revertPreview(): void {
    const view = this.#view();
    const rename = this.#rename;
    if (!view || !rename?.revert) return;
    view.dispatch({ changes: rename.revert, annotations: outOfHistory });
    rename.revert = null;
  }

  /// Shows a name in the document while the user types it, outside the undo history.
  previewRename(text: string): void {
    const view = this.#view();
    const rename = this.#rename;
    if (!view || !rename) return;
    this.#revertPreview();
    const changes = renameChanges(view.state, rename.from, text);
    if (!changes) return;
    const set = ChangeSet.of(changes, view.state.doc.length);
    rename.revert = set.invert(view.state.doc);
    view.dispatch({ changes: set, annotations: outOfHistory });
  }

  /// Ends the rename: a text makes it one undoable change; null, an empty or unchanged text cancels.
  finishRename(text: string | null): void {
    const view = this.#view();
    const rename = this.#rename;
    if (!view || !rename) return;
    this.#revertPreview();
    this.#rename = null;
    const changes = text === null ? null : renameChanges(view.state, rename.from, text);
    if (changes) view.dispatch({ changes, userEvent: userEvents.rename, annotations: [outlineChange.of(true), isolateHistory.of("full")] });
    this.send();
  }

  /// Gives an entry a new level.
  setLevel(index: number, level: number): void {
    const view = this.#view();
    const entry = this.entries()[index];
    const spec = view && entry ? setLevelSpec(view.state, entry, level) : null;
    if (view && spec) view.dispatch(spec);
    this.send();
  }

  /// After an undo or redo inside the focus, the focus grows to the section's end again.
  update(update: ViewUpdate): void {
    this.#kept.follow(update.transactions);
    const focus = focusOf(update.state);
    const isHistory = update.transactions.some((tr) => tr.isUserEvent("undo") || tr.isUserEvent("redo"));
    if (!focus || !isHistory || !update.docChanged) return;
    const entries = this.#kept.of(update.state);
    const index = entries.findIndex((entry) => entry.block >= focus.from);
    if (index < 0) return;
    const range = sectionRange(update.state, entries, index);
    if (range.from !== focus.from || range.end !== focus.end) {
      queueMicrotask(() => update.view.dispatch({ effects: setFocus.of(range) }));
    }
  }
}
