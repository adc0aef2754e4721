// The previewing switch of an editor state: while it is on, no change enters the undo history.
import { EditorState, StateEffect, StateField, Transaction, type Extension } from "@codemirror/state";

/// Turns previewing on or off.
export const setPreviewing = StateEffect.define<boolean>();

/// Whether the state is previewing.
export const previewing = StateField.define<boolean>({
  create: () => false,
  update: (isOn, tr) => tr.effects.reduce((on, effect) => (effect.is(setPreviewing) ? effect.value : on), isOn),
});

// A change made while previewing stays out of the undo history.
const previewExclusion = EditorState.transactionExtender.of((tr) =>
  tr.startState.field(previewing, false) ? { annotations: Transaction.addToHistory.of(false) } : null,
);

/// The switch and the history rule it brings.
export const previewingSwitch: Extension = [previewing, previewExclusion];
