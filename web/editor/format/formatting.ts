// The inline formatting every view carries: the pending marks and the typing rules near marks.
import type { Extension } from "@codemirror/state";
import { pendingMarks } from "./pending";
import { markTyping } from "./typing";
import "../commands/editing";

/// The pending marks field and the input handler that types with them.
export function inlineFormatting(): Extension {
  return [pendingMarks, markTyping];
}
