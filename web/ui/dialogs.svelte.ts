// The window's in-page dialogs: one shown at a time, the others waiting in order, and a document
// reader that stacks on the shown one.
import type { DialogChoice } from "../platform/types";
import { say } from "../words";

/// A link in a dialog's text.
export interface DialogLink {
  label: string;
  press(): void;
}

/// What the about card shows.
export interface AboutCard {
  /// The address of the application's picture.
  icon: string;
  version: string;
  /// The publisher's name, in lines.
  publisher: string[];
  /// The label of the link to the open-source notices, and what it does.
  openSource: DialogLink;
  /// The label of the card's close button.
  close: string;
}

/// The kinds of dialog; `terms` and `about` are the window's own.
export type DialogKind = "info" | "warning" | "error" | "terms" | "about";

/// A request to show a dialog. Missing buttons mean one OK button; `hasDefault` false leaves
/// Enter to the focused button; `closesOutside` lets a press on the backdrop dismiss it.
export interface PageDialogRequest {
  title: string;
  text?: string | readonly (string | DialogLink)[];
  kind?: DialogKind;
  about?: AboutCard;
  buttons?: Partial<Record<ShownButton["key"], string>>;
  choice?: DialogChoice;
  hasDefault?: boolean;
  closesOutside?: boolean;
}

/// A button of a shown dialog, in the order yes, ok, no, cancel; the first is the primary one.
export interface ShownButton {
  key: "yes" | "ok" | "no" | "cancel";
  label: string;
  isCancel: boolean;
}

/// The request being shown and how it is answered.
export interface ShownDialog {
  request: PageDialogRequest;
  buttons: ShownButton[];
  answer(label: string | null): void;
}

/// A button of the document reader.
export interface ReaderButton {
  label: string;
  press(): void;
  isCancel?: boolean;
}

/// A plain text read on top of the shown dialog.
export interface Reading {
  title: string;
  plain: string;
  buttons: ReaderButton[];
  answer(label: string | null): void;
}

/// The buttons a request shows.
export function shownButtons(request: Pick<PageDialogRequest, "buttons">): ShownButton[] {
  const given = request.buttons ?? { ok: say("messages.ok") };
  const keys = ["yes", "ok", "no", "cancel"] as const;
  return keys.flatMap((key) => {
    const label = given[key];
    return typeof label === "string" ? [{ key, label, isCancel: key === "cancel" }] : [];
  });
}

/// What Escape answers: the cancel button's label, else the first button's.
export function escapeAnswer(buttons: readonly { label: string; isCancel?: boolean }[]): string | null {
  return (buttons.find((button) => button.isCancel) ?? buttons[0])?.label ?? null;
}

/// The choice one step further within its bounds.
export function stepped(selected: number, count: number, step: number): number {
  return Math.min(Math.max(selected + step, 0), count - 1);
}

class Dialogs {
  current = $state.raw<ShownDialog | null>(null);
  reading = $state.raw<Reading | null>(null);
  #waiting: ShownDialog[] = [];
  #closed = new Set<() => void>();

  /// Calls back whenever the last dialog of a row has gone; returns the function that stops it.
  onClosed(listener: () => void): () => void {
    this.#closed.add(listener);
    return () => this.#closed.delete(listener);
  }

  #tellIfClosed(): void {
    if (!this.isOpen) for (const listener of this.#closed) listener();
  }

  /// Shows a request once those before it are answered; the pressed button's label, or null.
  show(request: PageDialogRequest): Promise<string | null> {
    return new Promise((resolve) => {
      const shown: ShownDialog = {
        request,
        buttons: shownButtons(request),
        answer: (label) => {
          if (this.current !== shown) return;
          this.reading = null;
          this.current = this.#waiting.shift() ?? null;
          this.#tellIfClosed();
          resolve(label);
        },
      };
      if (this.current) this.#waiting.push(shown);
      else this.current = shown;
    });
  }

  /// Shows a plain text on top of the shown dialog; the pressed button's label, after its press.
  read(document: Omit<Reading, "answer">): Promise<string | null> {
    return new Promise((resolve) => {
      const reading: Reading = {
        ...document,
        answer: (label) => {
          if (this.reading !== reading) return;
          this.reading = null;
          document.buttons.find((button) => button.label === label)?.press();
          resolve(label);
        },
      };
      this.reading?.answer(null);
      this.reading = reading;
    });
  }

  /// Answers null to the shown dialog when it is of that kind.
  closeOfKind(kind: DialogKind): void {
    if (this.current && (this.current.request.kind ?? "info") === kind) this.current.answer(null);
  }

  /// A press on the backdrop: both the reader and the dialog go when the dialog closes from outside.
  pressOutside(): void {
    if (!this.current?.request.closesOutside) return;
    this.reading = null;
    this.current.answer(null);
  }

  get isOpen(): boolean {
    return this.current !== null || this.reading !== null;
  }
}

/// The dialogs of this window.
export const dialogs = new Dialogs();

/// Shows a dialog request in the window: the pressed button's label, or null when dismissed.
export const showDialog = (request: PageDialogRequest): Promise<string | null> => dialogs.show(request);

/// Shows a plain text on top of the current dialog.
export const readDocument = (document: Omit<Reading, "answer">): Promise<string | null> => dialogs.read(document);

/// Answers null to the current dialog when it has that kind.
export const closeDialogOfKind = (kind: DialogKind): void => dialogs.closeOfKind(kind);
