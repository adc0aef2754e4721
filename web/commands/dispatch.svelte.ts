import { untrack } from "svelte";
import platform from "../platform";
import type { Platform } from "../platform/types";
import { failureText } from "../platform/fileError";
import { say } from "../words";
import { combinationOf, type KeyPress } from "./keys";
import { keyCommandFor, menuAccelerators, setUserShortcuts, type UserShortcuts } from "./shortcuts.svelte";

/// The vendor's website, where the terms of use and the privacy policy are.
export const vendorSite = "https://lumisoria.app";

/// The features whose View items follow the settings.
export const featureItems = ["markdown", "page", "note", "format"] as const;
/// One of `featureItems`.
export type FeatureItem = (typeof featureItems)[number];

/// What the dispatcher runs; each owner plugs its actions in with `setMenuTargets`.
export interface MenuTargets {
  /// A dialog or a reader sheet is open: menu commands wait.
  isDialogOpen(): boolean;
  /// The event recorder: started and stopped from the menu, told every other id.
  recorder: { start(): void; stop(): void; note(id: string): void };
  /// The actions by menu id; `undo` and `redo` are the editor's.
  actions: Partial<Record<string, () => void>>;
}

/// Where `wireMenu` reads the settings that steer the native menu.
export interface MenuSources {
  /// The stored `shortcuts` of the app settings (reactive).
  storedShortcuts(): UserShortcuts;
  /// Whether a feature is switched on (reactive).
  isShown(item: FeatureItem): boolean;
  /// Calls back with each new value of a reactive source (not the first); returns the stop.
  watch<T>(source: () => T, callback: (value: T) => void): () => void;
}

/// The store framework's watcher in small: an effect of its own per source.
function watchChanges<T>(source: () => T, callback: (value: T) => void): () => void {
  return $effect.root(() => {
    let isFirst = true;
    $effect(() => {
      const value = source();
      if (isFirst) {
        isFirst = false;
        return;
      }
      untrack(() => callback(value));
    });
  });
}

const targets: MenuTargets = {
  isDialogOpen: () => false,
  recorder: { start: () => undefined, stop: () => undefined, note: () => undefined },
  actions: {},
};

let sources: MenuSources = { storedShortcuts: () => ({}), isShown: () => true, watch: watchChanges };

/// Plugs actions, the dialog check or the recorder into the dispatcher.
export function setMenuTargets(given: Partial<MenuTargets>): void {
  if (given.isDialogOpen) targets.isDialogOpen = given.isDialogOpen;
  if (given.recorder) targets.recorder = given.recorder;
  if (given.actions) Object.assign(targets.actions, given.actions);
}

/// Plugs the settings and the window store into `wireMenu`.
export function setMenuSources(given: Omit<MenuSources, "watch"> & Partial<Pick<MenuSources, "watch">>): void {
  sources = { watch: watchChanges, ...given };
}

// A focused text field of the page outside the editor keeps its own undo history.
function fieldInFocus(): boolean {
  if (typeof document === "undefined") return false;
  const focused = document.activeElement;
  if (!focused || focused.closest(".cm-editor")) return false;
  return focused.tagName === "INPUT" || focused.tagName === "TEXTAREA";
}

function runOwnActions(id: string, on: Platform): boolean {
  switch (id) {
    case "close":
      void on.close().catch((failure) => on.tellInWindow(say("messages.close"), failureText(failure)));
      return true;
    case "quit":
      void on.quit().catch((failure) => on.tellInWindow(say("messages.quit"), failureText(failure)));
      return true;
    case "terms":
    case "privacy":
      void on.openWebsite(vendorSite + "/" + id).catch((failure) => on.tellInWindow(say("messages.website"), failureText(failure)));
      return true;
    case "undo":
    case "redo":
      if (!fieldInFocus()) return false;
      document.execCommand(id);
      return true;
    default:
      return false;
  }
}

/// Runs one menu command id; an unknown id does nothing. While a dialog is open only the
/// recorder's start and stop run.
export function runMenuCommand(id: string, on: Platform = platform): void {
  if (id === "startRecording") return targets.recorder.start();
  if (id === "stopRecording") return targets.recorder.stop();
  if (targets.isDialogOpen()) return;
  targets.recorder.note(id);
  if (runOwnActions(id, on)) return;
  targets.actions[id]?.();
}

/// What `handleMenuKey` reads and does to a key event.
export interface MenuKeyEvent extends KeyPress {
  readonly defaultPrevented: boolean;
  preventDefault(): void;
}

/// The window's key-down listener. Every key runs its action once: the page gets each key before
/// the native accelerators (so a menu key runs after the keys typed before it), an editor keymap
/// that ran a binding prevents the default so this listener (on the window, bubbling, after the
/// editor's) skips the key, and what runs here is prevented so the web view does not hand it back
/// to the native side, whose accelerators take only what the page left.
export function handleMenuKey(event: MenuKeyEvent, on: Platform = platform): void {
  if (event.defaultPrevented) return;
  const combination = combinationOf(event);
  if (combination === null) return;
  let id = keyCommandFor(combination);
  // Shift with Equal types "+" on many layouts, so Zoom In and Page View answer to it too.
  if (id === null && combination.endsWith("+Shift+Equal")) id = keyCommandFor(combination.replace("+Shift+Equal", "+Equal"));
  if (id === null) return;
  event.preventDefault();
  runMenuCommand(id, on);
}

let isSubscribed = false;
const ignore = () => undefined;

/// Connects the dispatcher: the "menu" event (once per page), the View items and accelerators of
/// the native menu, and the window's key handler; returns the function that undoes it.
export function wireMenu(on: Platform = platform, target: EventTarget | undefined = globalThis.window): () => void {
  setUserShortcuts(sources.storedShortcuts());
  if (!isSubscribed) {
    isSubscribed = true;
    void on.onMenu((id) => runMenuCommand(id, on)).catch(ignore);
  }
  for (const item of featureItems) {
    if (!sources.isShown(item)) void on.setViewItem(item, false).catch(ignore);
  }
  if (Object.keys(sources.storedShortcuts()).length > 0) void on.setShortcuts(menuAccelerators()).catch(ignore);

  const stops = featureItems.map((item) =>
    sources.watch(
      () => sources.isShown(item),
      (shown) => void on.setViewItem(item, shown).catch(ignore),
    ),
  );
  stops.push(
    sources.watch(sources.storedShortcuts, (stored) => {
      if (setUserShortcuts(stored)) void on.setShortcuts(menuAccelerators()).catch(ignore);
    }),
  );

  const listener = (event: Event) => handleMenuKey(event as KeyboardEvent, on);
  target?.addEventListener("keydown", listener);
  return () => {
    for (const stop of stops) stop();
    target?.removeEventListener("keydown", listener);
  };
}

/// Holds this window's native menu accelerators off while it records keys, or lets them go. A
/// window closed or reloaded while holding lets go on the native side, and other windows keep
/// theirs throughout.
export function holdAccelerators(isHeld: boolean, on: Platform = platform): void {
  void on.holdShortcuts(isHeld).catch(ignore);
}

/// @internal Lets a test subscribe again.
export function resetMenuSubscription(): void {
  isSubscribed = false;
}
