// Names for the editor's transaction filters, so the order they run in can be checked.
import { EditorState, type Extension, type Transaction, type TransactionSpec } from "@codemirror/state";

type Filter = (tr: Transaction) => TransactionSpec | readonly TransactionSpec[];

const names = new WeakMap<Filter, string>();

/// A transaction filter known by a name.
export function namedFilter(name: string, filter: Filter): Extension {
  names.set(filter, name);
  return EditorState.transactionFilter.of(filter);
}

/// The names of a state's named filters in the order they run (the component runs the last installed first).
export function filterOrder(state: EditorState): string[] {
  const filters = state.facet(EditorState.transactionFilter);
  const order: string[] = [];
  for (let i = filters.length - 1; i >= 0; i--) {
    const name = names.get(filters[i]);
    if (name) order.push(name);
  }
  return order;
}
