import { say } from "../words";
import type { AppDialog, DialogRequest, FileMembers, QuestionButtons } from "./types";

type QuestionMember =
  | "askToSave"
  | "askToOverwrite"
  | "askToReplaceFile"
  | "askToReload"
  | "askToReplace"
  | "askToConvert"
  | "askToClose"
  | "askToBundle"
  | "tell"
  | "setAppDialog"
  | "setChoiceDialog"
  | "askImageSize"
  | "tellInWindow";

/// The key of a pressed button.
export type ButtonKey = "yes" | "no" | "ok" | "cancel";

/// Shows a question where no in-page dialog is registered: resolves with the pressed label.
export type ShowQuestion = (request: DialogRequest) => Promise<string | null | undefined>;

/// The key whose label the pressed button carried, or null (the dialog was closed).
export function pressedKey(buttons: QuestionButtons, label: string | null | undefined): ButtonKey | null {
  if (typeof label !== "string") return null;
  const keys: ButtonKey[] = ["yes", "no", "ok", "cancel"];
  return keys.find((key) => (buttons as Partial<Record<ButtonKey, string>>)[key] === label) ?? null;
}

/// The in-page dialog, once the dialog layer has registered it.
export class DialogSlot {
  #show: AppDialog | null = null;
  #choices: AppDialog | null = null;

  /// Registers the in-page dialog.
  set(show: AppDialog): void {
    this.#show = show;
  }

  /// Registers an in-page dialog for the questions with a choice only, which a message dialog
  /// cannot ask; the others stay where they are until `set`.
  setForChoices(show: AppDialog): void {
    this.#choices = show;
  }

  /// The registered in-page dialog, or null.
  get(): AppDialog | null {
    return this.#show;
  }

  /// The in-page dialog that asks a question with a choice, or null.
  forChoices(): AppDialog | null {
    return this.#show ?? this.#choices;
  }
}

const okCancel = (ok: string, cancel = say("messages.cancel")): QuestionButtons => ({ ok, cancel });
const yesNoCancel = (yes: string, no: string): QuestionButtons => ({ yes, no, cancel: say("messages.cancel") });

/// The questions of the app platform; `native` shows them when no in-page dialog is registered.
export function questionMembers(slot: DialogSlot, native: ShowQuestion): Pick<FileMembers, QuestionMember> {
  async function ask<T>(request: DialogRequest, answers: Partial<Record<ButtonKey, T>>, otherwise: T): Promise<T> {
    const show = slot.get() ?? native;
    const key = pressedKey(request.buttons, await show(request));
    return key !== null && key in answers ? (answers[key] as T) : otherwise;
  }

  const warn = (title: string, text: string, buttons: QuestionButtons): DialogRequest => ({ title, text, kind: "warning", buttons });
  const tell = (title: string, text: string) => ask(warn(title, text, { ok: say("messages.ok") }), {}, undefined);

  return {
    askToSave: (name) =>
      ask(
        warn(
          say("messages.save.title", { name }),
          say("messages.save.text"),
          yesNoCancel(say("messages.save.save"), say("messages.save.discard")),
        ),
        { yes: "save", no: "discard" },
        "cancel",
      ),

    askToOverwrite: (name) =>
      ask(
        warn(say("messages.changed.title", { name }), say("messages.changed.text"), okCancel(say("messages.changed.replace"))),
        { ok: true },
        false,
      ),

    askToReplaceFile: (name) =>
      ask(
        warn(say("messages.exists.title", { name }), say("messages.exists.text"), okCancel(say("messages.exists.replace"))),
        { ok: true },
        false,
      ),

    askToReload: (name, isLink = false) =>
      ask(
        warn(
          say("messages.changed.title", { name }),
          say(isLink ? "messages.changed.link" : "messages.changed.unsaved"),
          okCancel(say("messages.changed.reload"), say("messages.changed.keep")),
        ),
        { ok: true },
        false,
      ),

    askToReplace: (name, lost) =>
      ask(
        warn(
          say("messages.replace.title", { name }),
          say("messages.replace.text", { lost }),
          yesNoCancel(say("messages.replace.replace"), say("messages.replace.markdown")),
        ),
        { yes: "replace", no: "markdown" },
        "cancel",
      ),

    askToConvert: (name, character) =>
      ask(
        warn(
          say("messages.encoding.title", { name }),
          say("messages.encoding.text", { character }),
          okCancel(say("messages.encoding.convert")),
        ),
        { ok: true },
        false,
      ),

    askToClose: (name, problem) =>
      ask(
        {
          title: say("messages.unsaved.title", { name }),
          text: say("messages.unsaved.close", { problem: problem.message ?? problem.kind }),
          kind: "error",
          buttons: okCancel(say("messages.unsaved.closeAnyway")),
        },
        { ok: true },
        false,
      ),

    askToBundle: (name) =>
      ask(
        {
          title: say("messages.bundle.title", { name }),
          text: say("messages.bundle.text"),
          kind: "info",
          buttons: yesNoCancel(say("messages.bundle.save"), say("messages.bundle.link")),
        },
        { yes: "textpack", no: "markdown" },
        "cancel",
      ),

    tell,

    ...imageSizeMembers(slot, tell),
  };
}

/// The members that need the in-page dialog on either platform.
export function imageSizeMembers(
  slot: DialogSlot,
  tell: FileMembers["tell"],
): Pick<FileMembers, "setAppDialog" | "setChoiceDialog" | "askImageSize" | "tellInWindow"> {
  return {
    setAppDialog: (show) => slot.set(show),
    setChoiceDialog: (show) => slot.setForChoices(show),

    async tellInWindow(title, text) {
      const show = slot.forChoices();
      if (!show) return tell(title, text);
      await show({ title, text, kind: "warning", buttons: { ok: say("messages.ok") } });
    },

    async askImageSize({ title, text, options, selected }) {
      const show = slot.forChoices();
      if (!show) throw new Error("No in-page dialog is registered to ask for the image size.");
      const buttons = { ok: say("messages.shrink.add"), cancel: say("messages.cancel") };
      const choice = { label: say("messages.shrink.size"), options, selected };
      const label = await show({ title, text, kind: "info", buttons, choice });
      return pressedKey(buttons, label) === "ok" ? choice.selected : null;
    },
  };
}
