// What the format sidebar gives its sections: the user-defaults mode and the menu behind a revert button.
import { getContext, setContext } from "svelte";

/// The two ways a right click on a revert button offers: the value as the user's default, or the factory value.
export interface DefaultChoice {
  canRedefine: boolean;
  canReset: boolean;
  redefine(): void;
  reset(): void;
}

export interface FormatPanel {
  /// On while the panel edits the user's defaults rather than the document.
  isUserShown(): boolean;
  openDefaultMenu(event: MouseEvent, choice: DefaultChoice): void;
  /// How a whole group comes into its section and goes; answers how long it must stay.
  openGroup(element: HTMLElement): number;
  closeGroup(element: HTMLElement): number;
}

const key = Symbol("format-panel");

export const provideFormatPanel = (panel: FormatPanel) => setContext(key, panel);
export const formatPanel = (): FormatPanel => {
  const panel = getContext<FormatPanel | undefined>(key);
  if (panel === undefined) throw new Error("a format section outside the format sidebar");
  return panel;
};
