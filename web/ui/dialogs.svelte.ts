// The window's in-page dialogs: one shown at a time, the others waiting in order.
import type { DialogRequest } from "../platform/types";

/// A button of a shown dialog, in the order yes, ok, no, cancel; the first is the primary one.
export interface ShownButton {
  key: "yes" | "ok" | "no" | "cancel";
  label: string;
  isCancel: boolean;
}

/// The request being shown and how it is answered.
export interface ShownDialog {
  request: DialogRequest;
  buttons: ShownButton[];
  answer(label: string | null): void;
}

/// The buttons a request shows.
export function shownButtons(request: DialogRequest): ShownButton[] {
  const keys = ["yes", "ok", "no", "cancel"] as const;
  return keys.flatMap((key) => {
    const label = (request.buttons as Partial<Record<ShownButton["key"], string>>)[key];
    return typeof label === "string" ? [{ key, label, isCancel: key === "cancel" }] : [];
  });
}

/// What Escape answers: the cancel button's label, else the first button's.
export function escapeAnswer(buttons: readonly ShownButton[]): string | null {
  return (buttons.find((button) => button.isCancel) ?? buttons[0])?.label ?? null;
}

/// The choice one step further within its bounds.
export function stepped(selected: number, count: number, step: number): number {
  return Math.min(Math.max(selected + step, 0), count - 1);
}

class Dialogs {
  current = $state.raw<ShownDialog | null>(null);
  #waiting: ShownDialog[] = [];

  /// Shows a request once those before it are answered; the pressed button's label, or null.
  show(request: DialogRequest): Promise<string | null> {
    return new Promise((resolve) => {
      const shown: ShownDialog = {
        request,
        buttons: shownButtons(request),
        answer: (label) => {
          if (this.current !== shown) return;
          this.current = this.#waiting.shift() ?? null;
          resolve(label);
        },
      };
      if (this.current) this.#waiting.push(shown);
      else this.current = shown;
    });
  }

  get isOpen(): boolean {
    return this.current !== null;
  }
}

/// The dialogs of this window.
export const dialogs = new Dialogs();

/// Shows a dialog request in the window: the pressed button's label, or null when dismissed.
export const showDialog = (request: DialogRequest): Promise<string | null> => dialogs.show(request);
