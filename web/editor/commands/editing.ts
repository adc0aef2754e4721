// The one table from the names the menu, the toolbar and the shortcut table use to the editing
// commands, registered where those callers look them up.
import type { Command } from "@codemirror/view";
import { toggleCode } from "../blocks/code";
import { setHeading, toggleHeading, toggleList, toggleTaskBoxes, toggleTaskList } from "../blocks/structure";
import { toggleMark } from "../format/inline";
import { toggleLink } from "../format/links";
import { currentHighlight, setSpanColour } from "../format/spans";
import { formatStateOf } from "../format/state";
import { provideFormat, type FormatCommand, type FormatName } from "./formats";
import { provideShortcut } from "./shortcuts";

const colour = (argument: unknown) => (typeof argument === "string" && argument !== "" ? argument : null);

const toggleHighlight: Command = (view) => {
  const colourNow = currentHighlight();
  const isOn = formatStateOf(view.state).span.background === colourNow;
  return setSpanColour("background.color", isOn ? null : colourNow)(view);
};

/// The format commands by name.
export const editingFormats: Readonly<Partial<Record<FormatName, FormatCommand>>> = Object.freeze({
  heading: (view, level) => setHeading(Math.min(Math.max(Math.trunc(Number(level) || 0), 0), 6))(view),
  bold: toggleMark("bold"),
  italic: toggleMark("italic"),
  strikethrough: toggleMark("strikethrough"),
  underline: toggleMark("underline"),
  code: toggleCode,
  link: toggleLink,
  color: (view, value) => setSpanColour("color", colour(value))(view),
  background: (view, value) => setSpanColour("background.color", colour(value))(view),
  highlight: toggleHighlight,
  bullet: toggleList("bullet"),
  ordered: toggleList("ordered"),
  task: toggleTaskList,
});

/// The shortcut actions that are not format names.
export const editingShortcuts: Readonly<Record<string, Command>> = Object.freeze({
  toggleTask: toggleTaskBoxes,
  heading1: toggleHeading(1),
  heading2: toggleHeading(2),
  heading3: toggleHeading(3),
  heading4: toggleHeading(4),
  heading5: toggleHeading(5),
  heading6: toggleHeading(6),
});

for (const [name, command] of Object.entries(editingFormats)) provideFormat(name as FormatName, command);
for (const [id, command] of Object.entries(editingShortcuts)) provideShortcut(id, command);
