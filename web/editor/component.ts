// What the editor store needs of the editor component, and the controllers the component owns.
import type { EditorView } from "@codemirror/view";

/// A place where dropped pictures go.
export type DropPlace = { pos: number; side?: number; isBlock?: boolean; kind?: "inline" | "line" | "before" | "after" };

import type { FindQuery } from "./find/match";
import type { DropTarget } from "./outline/model";
export type { DropTarget };
export type { FindQuery };

/// The controllers the component makes; those not built yet are absent and their actions do nothing.
export interface EditorControllers {
  find?: {
    /// Sets the query (null clears it); `after` searches from the selection's end, else its start.
    setQuery(query: FindQuery | null, mode?: "after" | "cursor" | null): void;
    findNext(direction: 1 | -1): boolean;
    replace(text: string): void;
    replaceAll(text: string): number;
    selectionQuery(): string | null;
    jumpToSelection(): void;
  };
  outline?: {
    selectSection(index: number, isFocused?: boolean): void;
    moveSection(index: number, target: DropTarget): void;
    canDropSection(index: number, target: DropTarget): boolean;
    startRename(index: number): void;
    previewRename(text: string): void;
    /// The new text, or null to cancel.
    finishRename(text: string | null): void;
    focusSection(index: number | null, isFocused?: boolean): void;
    setSectionLevel(index: number, level: number): void;
    /// The places of a query's matches in the text, in order, with the text around each.
    findText(query: string): { from: number; to: number; before: string; match: string; after: string }[];
    /// Selects a range and scrolls it into view.
    selectRange(from: number, to: number, isFocused?: boolean): void;
  };
  pageLayout?: {
    anew(): void;
    schedule(opening?: boolean): void;
    hold(): boolean | void;
    force(): void;
    /// Laid out, or the page view is off; and whether a layout is due or running.
    isReady?(): boolean;
    isPending?(): boolean;
  };
  running?: {
    commit(cells: readonly string[], refocus?: boolean): void;
    end(refocus?: boolean): void;
    openMenu(column: number, x: number, y: number, target: HTMLElement): void;
    edit(command: string, target: { place: "header" | "footer"; isFirst: boolean; column: number }): void;
    /// The shown running editor, which takes placeholders at its caret (null when it goes).
    attach(editor: { insert(name: string, column: number): void } | null): void;
  };
  blockMenu?: { edit(command: string): void; close(): void };
  pageZoom?: { zoomTo(value: string | number, point?: { clientX: number; clientY: number } | null): void; stepZoom(step: 1 | -1): void };
  caret?: { scrollToCaret(): void };
  images?: {
    placeAtPoint(x: number, y: number): DropPlace | null;
    showDropCaret(place: DropPlace | null): void;
    insertImages(paths: readonly string[], place: DropPlace | null): void;
    setImagePath(position: number, path: string): void;
    relinkImages(paths: ReadonlyMap<string, string>): void;
    reloadPictures(paths: readonly string[]): void;
    setImageText(field: "alt" | "title", text: string): void;
  };
  blocks?: {
    setOwnStyles(styles: Record<string, unknown>): void;
    setOwnStyle(path: string, value: unknown): void;
    setCellLook(part: "header" | "column" | "row", param: string, value: unknown): void;
    setColumnAlign(align: string): void;
  };
  fonts?: { loadFamily(family: string): void };
}

/// The one editor component of a window, as the store reaches it.
export interface EditorComponent {
  /// The editor view, or null before it is made.
  readonly cm: EditorView | null;
  /// The controllers the component made.
  readonly controllers: EditorControllers;
  /// The page view's text margins in points from the last layout, or null.
  readonly pageMargins?: { top: number; bottom: number } | null;
  /// The running row being edited in place, or null.
  readonly runningEdit?: unknown;
  /// The open block menu, or null.
  readonly tableMenu?: unknown;
  /// Where the running editor is placed: a layer in the editor's scroller.
  readonly runningLayer?: HTMLElement | null;
  /// Loads a new document (a new undo history).
  load(text: string): void;
  /// Applies the file's new text as one change, or loads it anew.
  reload(text: string): void;
  /// Shows the text width guides.
  showWidth(): void;
}
