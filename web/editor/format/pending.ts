// Pending marks: formats chosen at a caret with no text to apply them to yet, which the next text
// typed at that spot takes.
import { StateEffect, StateField, type EditorState } from "@codemirror/state";
import { markKinds, type MarkFormat } from "./marks";

/// Colour span settings waiting for text.
export type PendingSpan = { color?: string; "background.color"?: string };

/// What the next text typed at `pos` takes.
export type Pending = {
  pos: number;
  /// Opening marks to write before the typed text, in order.
  markers: readonly string[];
  /// Formats active because the caret sits right after their closing marks.
  on: readonly MarkFormat[];
  /// Marks switched off for the typed text.
  off: readonly string[];
  span: PendingSpan | null;
  /// Closing marks that move behind the typed text.
  reopen: { from: number; to: number } | null;
};

/// Sets or clears the pending marks.
export const setPending = StateEffect.define<Pending | null>();

/// The pending marks: only their own effect sets them; any other change of text or selection clears them.
export const pendingMarks = StateField.define<Pending | null>({
  create: () => null,
  update(value, tr) {
    for (const effect of tr.effects) if (effect.is(setPending)) return effect.value;
    return tr.docChanged || tr.selection ? null : value;
  },
});

/// The pending marks at the state's caret, or null (also for a selection or several ranges).
export function pendingAt(state: EditorState): Pending | null {
  const pending = state.field(pendingMarks, false) ?? null;
  const { ranges, main } = state.selection;
  return pending && ranges.length === 1 && main.empty && main.head === pending.pos ? pending : null;
}

/// A pending record with nothing in it but what is given.
export function pending(pos: number, given: Partial<Pending>): Pending {
  return { pos, markers: [], on: [], off: [], span: null, reopen: null, ...given };
}

/// The format an opening mark writes, or null.
export function formatOfMarker(marker: string): MarkFormat | null {
  for (const kind of Object.values(markKinds)) if (kind.open === marker) return kind.format;
  return null;
}

/// The closing mark of an opening one.
export function closingOf(marker: string): string {
  const format = formatOfMarker(marker);
  return format ? markKinds[format].close : marker;
}
