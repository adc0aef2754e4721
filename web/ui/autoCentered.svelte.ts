// The automatic switch between the centred and the flush layout as the room for the text changes.
import { getPath } from "../document";
import { crossedLayout } from "../editor/guidelines/widths";
import { effectScope, watch } from "../lib/store.svelte";

/// What the switch reads of the window and its settings.
export interface AutoCenteredSources {
  /// The window store: its view, layout and sidebars.
  view: {
    readonly isPage: boolean;
    readonly layout: "centered" | "flush";
    readonly sidebars: readonly { isShown: boolean; width: number }[];
    switchLayout(layout: "centered" | "flush"): void;
  };
  /// The settings store: the app and editor settings.
  settings: { readonly app: unknown; readonly editor: unknown };
  /// The window, for its width and resize events.
  target?: Pick<Window, "innerWidth" | "addEventListener" | "removeEventListener">;
}

const numberAt = (record: unknown, path: string, fallback: number) => {
  const value = getPath(record, path);
  return typeof value === "number" && Number.isFinite(value) ? value : fallback;
};

/// Starts the switch: on every resize and change of the shown sidebars' widths the new room is
/// compared with the width the centred layout needs; returns the stop.
export function startAutoCentered({ view, settings, target = window }: AutoCenteredSources): () => void {
  const sidebarsWidth = () => view.sidebars.reduce((sum, sidebar) => sum + (sidebar.isShown ? sidebar.width : 0), 0);
  const room = () => target.innerWidth - sidebarsWidth();
  let before = room();
  const check = () => {
    const after = room();
    const isAuto = getPath(settings.app, "functionality.centeredLayout.auto") !== false;
    const needed = numberAt(settings.editor, "text.centered.width", 800) + 2 * numberAt(settings.editor, "text.centered.margin.side", 40);
    const next = isAuto && !view.isPage ? crossedLayout(before, after, needed, view.layout) : null;
    before = after;
    if (next) view.switchLayout(next);
  };
  target.addEventListener("resize", check);
  const stopWatching = effectScope(() => watch(sidebarsWidth, check));
  return () => {
    target.removeEventListener("resize", check);
    stopWatching();
  };
}
