// What a panel hands a settings row, and the functions a row takes from its panel.
import { getContext, setContext } from "svelte";

/// One row: its control, its texts and its handlers.
export interface ParamRow {
  type: "number" | "list" | "align" | "check" | "color" | "entry" | "shortcut" | "button" | "value";
  key: string;
  setting?: string;
  name?: string;
  icon?: string;
  title?: string;
  props?: Record<string, unknown>;
  on?: Partial<Record<"set" | "preview" | "toggle" | "enter" | "leave" | "press", (...values: never[]) => void>>;
  isInherited?: boolean;
  isZero?: boolean;
  remove?: () => void;
  removeTitle?: string;
}

/// The panel's part in its rows: revert buttons and the search.
export interface ParamPanel {
  hasRevert(param: ParamRow): boolean;
  revertTitle(param: ParamRow): string;
  revert(event: MouseEvent, param: ParamRow): void;
  openMenu(event: MouseEvent, param: ParamRow): void;
  /// Value tables report their row names so that all of them share one measured name column.
  tableNames?(name: string, names: string[]): void;
}

const key = Symbol("param-panel");

/// Gives the rows inside the panel's functions.
export const provideParamPanel = (panel: ParamPanel) => setContext(key, panel);

/// The panel around a row, or one without revert buttons.
export const paramPanel = (): ParamPanel =>
  getContext<ParamPanel | undefined>(key) ?? {
    hasRevert: () => false,
    revertTitle: () => "",
    revert: () => undefined,
    openMenu: () => undefined,
  };
