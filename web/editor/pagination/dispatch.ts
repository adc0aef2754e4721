// What the page layout controller sends to an editor: pages (always with a scroll snapshot, so
// the reader's place stays), running rows, a hold and a forced list.
import type { EditorView } from "@codemirror/view";
import { forceBreaks, setPages, setRunning, type PagesRecord, type RunningRecord } from "./effects";
import { snapshotEffects } from "./scroll";

/// Sets the pages of a view (null switches them off), keeping the line at the top in place.
export function sendPages(view: EditorView, record: PagesRecord | null): void {
  view.dispatch({ effects: [setPages.of(record), ...snapshotEffects(view)] });
}

/// Sets the running header and footer record of a view.
export function sendRunning(view: EditorView, record: RunningRecord | null): void {
  view.dispatch({ effects: setRunning.of(record) });
}

/// Holds corrections by measuring until the forced list comes.
export function holdBreaks(view: EditorView): void {
  view.dispatch({ effects: forceBreaks.of(null) });
}

/// Gives the new forced break offsets, releasing a hold.
export function sendForced(view: EditorView, offsets: readonly number[]): void {
  view.dispatch({ effects: forceBreaks.of([...offsets]) });
}
