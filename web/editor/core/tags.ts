// The labels every editor change carries, and the one way to test them.
import { Transaction, type TransactionSpec, StateEffect, type ChangeSet, type EditorSelection } from "@codemirror/state";
import { isolateHistory } from "@codemirror/commands";

/// The program's own user-event labels, by who sets them.
export const userEvents = Object.freeze({
  input: "input",
  type: "input.type",
  paste: "input.paste",
  image: "input.image",
  quotes: "input.quotes",
  indent: "input.indent",
  toggle: "input.toggle",
  replace: "input.replace",
  replaceAll: "input.replace.all",
  rename: "input.rename",
  deleteBackward: "delete.backward",
  deleteForward: "delete.forward",
  deleteBackwardOwn: "delete.backward.own",
  deleteImage: "delete.image",
  deleteRow: "delete.row",
  deleteCell: "delete.cell",
  deleteTable: "delete.table",
  moveBlock: "move.block",
  moveDrop: "move.drop",
  moveImage: "move.image",
  formatBlock: "format.block",
  formatImage: "format.image",
  formatTable: "format.table",
  formatInline: "format.inline",
  formatLink: "format.link",
  formatSpan: "format.span",
  formatCode: "format.code",
  formatHeading: "format.heading",
  formatList: "format.list",
  formatDocument: "format.document",
  formatVariable: "format.document.variable",
  select: "select",
  selectFind: "select.find",
  selectLineMark: "select.lineMark",
} as const);

/// One of the program's own labels.
export type UserEvent = (typeof userEvents)[keyof typeof userEvents];

/// Whether a transaction carries one of the labels, or a label extending one after a dot.
export function isEvent(tr: Transaction, ...labels: readonly string[]): boolean {
  return labels.some((label) => tr.isUserEvent(label));
}

/// What a filter rebuilding a transaction puts in place of it.
export interface Rebuild {
  changes?: ChangeSet;
  selection?: EditorSelection;
}

/// A transaction spec standing for `tr` with new changes or selection, carrying its label, scroll
/// request, effects (mapped onto the new changes) and history annotations.
export function rebuilt(tr: Transaction, rebuild: Rebuild): TransactionSpec {
  const changes = rebuild.changes ?? tr.changes;
  // Effects and selection speak of the transaction's own result: map them from there onto the new one.
  const onto = rebuild.changes ? tr.changes.invert(tr.startState.doc).compose(changes) : null;
  const effects = onto ? StateEffect.mapEffects(tr.effects, onto) : tr.effects;
  const annotations = [];
  const userEvent = tr.annotation(Transaction.userEvent);
  if (userEvent !== undefined) annotations.push(Transaction.userEvent.of(userEvent));
  const addToHistory = tr.annotation(Transaction.addToHistory);
  if (addToHistory !== undefined) annotations.push(Transaction.addToHistory.of(addToHistory));
  const isolated = tr.annotation(isolateHistory);
  if (isolated !== undefined) annotations.push(isolateHistory.of(isolated));
  const remote = tr.annotation(Transaction.remote);
  if (remote !== undefined) annotations.push(Transaction.remote.of(remote));
  return {
    changes,
    selection: rebuild.selection ?? (tr.selection && onto ? tr.selection.map(onto) : tr.selection),
    effects,
    scrollIntoView: tr.scrollIntoView,
    annotations,
  };
}
