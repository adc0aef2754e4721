// The widgets the formatted view draws in place of markup. They hold no state; the style sheet draws them.
import { WidgetType } from "@codemirror/view";

/// A bullet of level 1, 2 or 3.
export class BulletWidget extends WidgetType {
  constructor(readonly level: number) {
    super();
  }
  override eq(other: BulletWidget): boolean {
    return other.level === this.level;
  }
  override toDOM(): HTMLElement {
    const span = document.createElement("span");
    span.className = `cm-bullet cm-bullet--${this.level}`;
    span.setAttribute("aria-hidden", "true");
    return span;
  }
}

/// A task box; clicks on it are handled by the view plugin, not by the widget.
export class CheckboxWidget extends WidgetType {
  constructor(readonly isChecked: boolean) {
    super();
  }
  override eq(other: CheckboxWidget): boolean {
    return other.isChecked === this.isChecked;
  }
  override toDOM(): HTMLElement {
    const box = document.createElement("input");
    box.type = "checkbox";
    box.className = "cm-task-checkbox";
    box.checked = this.isChecked;
    box.tabIndex = -1;
    return box;
  }
  override ignoreEvent(): boolean {
    return false;
  }
}

/// What an ancestor item contributes to a list indent: a box, a number text or a bullet.
export type IndentPart = { kind: "task" } | { kind: "number"; text: string; column: number } | { kind: "bullet" };

/// An invisible copy of the ancestor items' markers, exactly as wide as they are.
export class ListIndentWidget extends WidgetType {
  constructor(readonly parts: readonly IndentPart[]) {
    super();
  }
  override eq(other: ListIndentWidget): boolean {
    return JSON.stringify(other.parts) === JSON.stringify(this.parts);
  }
  override toDOM(): HTMLElement {
    const span = document.createElement("span");
    span.className = "cm-list-indent";
    span.setAttribute("aria-hidden", "true");
    for (const part of this.parts) {
      if (part.kind === "task") span.append(new CheckboxWidget(false).toDOM());
      else if (part.kind === "bullet") span.append(new BulletWidget(1).toDOM());
      else {
        const number = document.createElement("span");
        number.className = "cm-number";
        number.style.setProperty("--number", `${part.column}em`);
        number.textContent = part.text;
        span.append(number);
      }
      span.append(" ");
    }
    return span;
  }
}
