// What the caret is in, as the format sidebar's style groups follow it.
import type { CaretFormats, PublishedFormats } from "../../../editor/outline/formats";

/// The block at the caret with its own settings, as the override section edits it.
export interface OwnSelection {
  key: string;
  element: number;
  settings: Record<string, unknown>;
  alt?: string;
  title?: string;
  isInlineImage?: boolean;
}

/// The style keys of the caret and the block, cell and span it is in.
export interface Selection {
  keys: string[];
  own: OwnSelection | null;
  column: { index: number; align: string; look: Record<string, unknown> } | null;
  row: { index: number; isHeader: boolean; look: Record<string, unknown> } | null;
  span: { color?: string; background?: string } | null;
}

export const inlineKeys: readonly string[] = ["bold", "italic", "strikethrough", "code.inline", "link"];

function blockKeys(formats: CaretFormats): string[] {
  const keys: string[] = [];
  if (formats.heading > 0) keys.push("heading", `heading.${formats.heading}`);
  if (formats.codeBlock) keys.push("code.block");
  if (formats.table) keys.push("table", ...(formats.row?.isHeader ? ["table.header"] : []));
  const list = formats.task ? "list.task" : formats.bullet ? "list.bullet" : formats.ordered ? "list.number" : null;
  if (list) keys.push("list", list);
  if (formats.quote) keys.push("quote");
  if (formats.image) keys.push("image");
  return keys;
}

/// The selection the caret formats give; the Markdown view has only its own group.
export function selectionOf(formats: PublishedFormats, isMarkdown: boolean): Selection {
  const none = { own: null, column: null, row: null, span: null };
  if (isMarkdown) return { keys: ["markdown"], ...none };
  if ("running" in formats) return { keys: ["text", "running"], ...none };
  const inline = [
    formats.bold && "bold",
    formats.italic && "italic",
    formats.strikethrough && "strikethrough",
    formats.inlineCode && "code.inline",
    formats.link && "link",
  ].filter((key): key is string => typeof key === "string");
  const own = formats.own
    ? {
        key: formats.own.key,
        element: formats.own.element,
        settings: formats.own.settings,
        ...(formats.own.alt !== undefined ? { alt: formats.own.alt } : {}),
        ...(formats.own.title !== undefined ? { title: formats.own.title } : {}),
        ...(formats.own.isInlineImage ? { isInlineImage: true } : {}),
      }
    : null;
  const span = formats.span.color || formats.span.background ? { ...formats.span } : null;
  return { keys: ["text", ...blockKeys(formats), ...inline], own, column: formats.column, row: formats.row, span };
}

const same = (a: unknown, b: unknown) => JSON.stringify(a) === JSON.stringify(b);

/// Whether two selections are the same block, cell and span.
export const isSameSelection = (a: Selection, b: Selection): boolean =>
  same(a.keys, b.keys) && same(a.own, b.own) && same(a.column, b.column) && same(a.row, b.row) && same(a.span, b.span);

/// Whether only the cell, span or the block's own settings changed, within the same block: the
/// element counter tells an edit of the block from a move to another.
export const isSameBlock = (a: Selection, b: Selection): boolean => same(a.keys, b.keys) && a.own?.element === b.own?.element;

/// Whether the caret stayed in its block, with only inline roles or the row changed, or came into
/// one from none (an empty text, or the window's before its document is in): the groups shown
/// before then keep what the user chose for them.
export const isBlockKept = (from: Selection, to: Selection): boolean =>
  from.own === null
    ? from.keys.every((key) => key === "text" || inlineKeys.includes(key))
    : to.own !== null && from.own.element === to.own.element;

/// How a new selection differs: another cell or span only, inline roles within the block, or another block.
export type SelectionChange = "cell" | "block" | "new";

/// The timer the selector waits with; tests give a clock of their own.
export interface Timer {
  set(run: () => void, ms: number): unknown;
  clear(handle: unknown): void;
}

export const realTimer: Timer = {
  set: (run, ms) => setTimeout(run, ms),
  clear: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

/// The caret may still be moving: a new selection is taken after this pause.
export const selectDelay = 150;

/// Follows the caret: takes a new selection after a pause, or at once when asked.
export class Selector {
  selection: Selection;
  #pending: unknown = null;
  #read: () => Selection;
  #isShown: () => boolean;
  #timer: Timer;
  #take: (selection: Selection, change: SelectionChange) => void;

  /// `take` receives each new selection, and how it differs from the last.
  constructor(options: {
    read: () => Selection;
    isShown: () => boolean;
    take: (selection: Selection, change: SelectionChange) => void;
    timer?: Timer;
  }) {
    this.#read = options.read;
    this.#isShown = options.isShown;
    this.#take = options.take;
    this.#timer = options.timer ?? realTimer;
    this.selection = this.#read();
  }

  selectAt(immediately = false): void {
    this.cancel();
    if (!immediately && !this.#isShown()) return;
    const next = this.#read();
    if (isSameSelection(next, this.selection)) return;
    if (isSameBlock(next, this.selection)) {
      this.selection = next;
      this.#take(next, "cell");
      return;
    }
    const take = () => {
      this.#pending = null;
      const from = this.selection;
      this.selection = this.#read();
      this.#take(this.selection, isBlockKept(from, this.selection) ? "block" : "new");
    };
    if (immediately) take();
    else this.#pending = this.#timer.set(take, selectDelay);
  }

  cancel(): void {
    if (this.#pending !== null) this.#timer.clear(this.#pending);
    this.#pending = null;
  }
}
