// Typing at a drawn caret: the browser's own editing would put the text into the hidden line
// the caret belongs to, so keys, text input and pastes there are turned into the place's own typing.
import type { EditorState } from "@codemirror/state";
import { EditorView, WidgetType } from "@codemirror/view";
import { userEvents } from "../core/tags";

/// Types a text at a drawn place with a label; false when the caret is not there.
export type TypeAt = (view: EditorView, text: string, userEvent?: string) => boolean;

/// The key, input and paste handlers that type at a drawn place while `isAt` holds.
export function typingAt(isAt: (state: EditorState) => boolean, type: TypeAt) {
  return EditorView.domEventHandlers({
    keydown(event, view) {
      if (!isAt(view.state) || view.composing || event.ctrlKey || event.metaKey || event.altKey) return false;
      if ([...event.key].length !== 1) return false;
      event.preventDefault();
      return type(view, event.key);
    },
    beforeinput(event, view) {
      if (!isAt(view.state) || view.composing) return false;
      if (event.inputType !== "insertText" && event.inputType !== "insertFromPaste") return false;
      event.preventDefault();
      const text = event.data ?? event.dataTransfer?.getData("text/plain") ?? "";
      return text ? type(view, text, event.inputType === "insertText" ? userEvents.type : userEvents.paste) : true;
    },
    paste(event, view) {
      if (!isAt(view.state)) return false;
      const text = event.clipboardData?.getData("text/plain") ?? "";
      event.preventDefault();
      return text ? type(view, text, userEvents.paste) : true;
    },
  });
}

/// The caret drawn at a place the browser cannot show one: an element of a class holding a
/// `cm-drawn-caret` span with a zero-width space.
export class DrawnCaret extends WidgetType {
  constructor(
    readonly tag: "div" | "span",
    readonly className: string,
  ) {
    super();
  }
  override eq(other: DrawnCaret) {
    return other.tag === this.tag && other.className === this.className;
  }
  override toDOM() {
    const outer = document.createElement(this.tag);
    outer.className = this.className;
    const caret = document.createElement("span");
    caret.className = "cm-drawn-caret";
    caret.textContent = "\u200b";
    outer.append(caret);
    return outer;
  }
}
