import { showDialog } from "../ui/dialogs.svelte";
import { failureText } from "../platform/fileError";
import { say } from "../words";

/// Loads a part of the interface that a start does not show, once. A failed load is told to the
/// user and stays failed for the caller, who shows nothing in its place.
export function partLoader<T>(load: () => Promise<T>, report: (failure: unknown) => void = reportPartFailure): () => Promise<T> {
  let loading: Promise<T> | null = null;
  return () =>
    (loading ??= load().catch((failure: unknown) => {
      // The next use tries again: the failure may have been passing.
      loading = null;
      report(failure);
      throw failure;
    }));
}

/// Tells the user that a part failed to load.
export function reportPartFailure(failure: unknown): void {
  console.error("a part of the window could not be loaded", failure);
  void showDialog({ kind: "error", title: say("messages.problems.part"), text: failureText(failure) });
}
