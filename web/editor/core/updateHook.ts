// A slot outside the editor state for whoever records the editor's updates (the event recorder
// fills and empties it); every view update is handed to it.
import { EditorView, type ViewUpdate } from "@codemirror/view";

/// The function every view update is handed to, or null.
export const updateHook: { onUpdate: ((update: ViewUpdate) => void) | null } = { onUpdate: null };

/// Calls the update hook with every view update.
export const updateHookCaller = EditorView.updateListener.of((update) => updateHook.onUpdate?.(update));
