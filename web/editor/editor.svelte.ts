// The `editor` store: the one way the rest of the page reaches the editor of its window.
import { redo, undo } from "@codemirror/commands";
import { EditorView } from "@codemirror/view";
import { defineStore } from "../lib/store.svelte";
import { readColour } from "../lib/colour";
import { settingsStore } from "../settings/settings.svelte";
import type { EditorComponent, EditorControllers, DropPlace, DropTarget } from "./component";
import { fileLength, textOf } from "./core/fileText";
import { setPreviewing } from "./core/previewing";
import { runFormat } from "./commands/formats";
import { readDocumentSettings, writeDocumentSettings } from "./head/settingsLine";
import { addVariable, removeVariable, renameVariable, setVariable } from "./head/variables";
import { pageOf, scrollAnchorEffects } from "./pagination";

/// What the store uses of the settings store.
export type EditorSettings = Pick<
  ReturnType<typeof settingsStore.use>,
  | "connect"
  | "styleLine"
  | "applySetting"
  | "setStyle"
  | "setLayout"
  | "setPageSetting"
  | "setPaper"
  | "resetLayoutDefault"
  | "resetStyleDefault"
  | "isDocumentParam"
  | "documentSettings"
  | "editor"
>;

const pageKey = (key: string) => key.startsWith("page.") || key === "editor.text.centered.width";
const centeredWidth = (editor: unknown) =>
  JSON.stringify((editor as { text?: { centered?: { width?: unknown } } } | null)?.text?.centered?.width ?? null);

/// The editor store of a window: loading, reloading, the file text and the settings line of the
/// connected component; its features are reached through `controllers`.
export class EditorStore {
  // Reactive, so what shows the component's menus follows it from the start.
  #component = $state.raw<EditorComponent | null>(null);
  #pending: string | null = null;
  #settings: () => EditorSettings;

  constructor(settings: () => EditorSettings = () => settingsStore.use()) {
    this.#settings = settings;
  }

  /// Remembers the window's editor component and gives the settings store the settings line.
  connect(component: EditorComponent | null): void {
    this.#component = component;
    if (!component) {
      this.#settings().connect(null);
      return;
    }
    this.#settings().connect({
      read: () => this.documentSettings(),
      write: (text, options) => this.#writeSettings(text, options?.isRecorded ?? true),
    });
    const pending = this.#pending;
    this.#pending = null;
    if (pending !== null) component.load(pending);
  }

  /// The open block menu of the editor, or null.
  get tableMenu(): unknown {
    return this.#component?.tableMenu ?? null;
  }

  /// The running row being edited in place, or null.
  get runningEdit(): unknown {
    return this.#component?.runningEdit ?? null;
  }

  /// The layer the running editor is placed in, or null.
  get runningLayer(): HTMLElement | null {
    return this.#component?.runningLayer ?? null;
  }

  /// The editor view, or null before the editor is mounted.
  view(): EditorView | null {
    return this.#component?.cm ?? null;
  }

  /// The controllers of the connected component, each owned by its feature; none before it connects.
  get controllers(): EditorControllers {
    return this.#component?.controllers ?? {};
  }

  /// Runs a named format command and focuses the editor.
  format(name: string, argument?: unknown): void {
    const view = this.view();
    if (view) runFormat(view, name, argument);
  }

  /// Gives the editor the keyboard focus.
  focus(): void {
    this.view()?.focus();
  }

  /// Undoes in the editor's history.
  undo(): void {
    const view = this.view();
    if (view) undo(view);
  }

  /// Redoes in the editor's history.
  redo(): void {
    const view = this.view();
    if (view) redo(view);
  }

  /// Scrolls the selection into view.
  jumpToSelection(): void {
    const find = this.controllers.find;
    if (find) find.jumpToSelection();
    else this.view()?.dispatch({ effects: EditorView.scrollIntoView(this.view()!.state.selection.main, { y: "center" }) });
  }

  /// Puts the caret at a section's heading without focusing the editor.
  selectSection(index: number): void {
    this.controllers.outline?.selectSection(index, false);
  }

  /// Moves a section with its sub-sections to a target, as one undoable block move.
  moveSection(index: number, target: DropTarget): void {
    this.controllers.outline?.moveSection(index, target);
  }

  /// Whether a section may be dropped at a target.
  canDropSection(index: number, target: DropTarget): boolean {
    return this.controllers.outline?.canDropSection(index, target) ?? false;
  }

  /// Starts renaming a section's heading.
  startRename(index: number): void {
    this.controllers.outline?.startRename(index);
  }

  /// Shows a new heading text in the document while it is typed.
  previewRename(text: string): void {
    this.controllers.outline?.previewRename(text);
  }

  /// Ends the rename with the new text, or cancels it with null.
  finishRename(text: string | null): void {
    this.controllers.outline?.finishRename(text);
  }

  /// Focuses a section (null ends the focus) and gives the editor the keyboard.
  focusSection(index: number | null): void {
    this.controllers.outline?.focusSection(index, true);
  }

  /// Gives a section's heading a new level.
  setSectionLevel(index: number, level: number): void {
    this.controllers.outline?.setSectionLevel(index, level);
  }

  /// The matches of a search in the text.
  findText(query: string): ReturnType<NonNullable<EditorControllers["outline"]>["findText"]> {
    return this.controllers.outline?.findText(query) ?? [];
  }

  /// Selects a found range, scrolls to it and focuses the editor.
  jumpTo(from: number, to: number): void {
    this.controllers.outline?.selectRange(from, to, true);
  }

  /// The drop place at a client point, or null.
  placeAtPoint(x: number, y: number): DropPlace | null {
    return this.controllers.images?.placeAtPoint(x, y) ?? null;
  }

  /// Shows or hides the drop caret; nothing before the editor is connected.
  showDropCaret(place: DropPlace | null): void {
    this.controllers.images?.showDropCaret(place);
  }

  /// The document's file text, or null while no editor holds a text (never an empty file by mistake).
  getText(): string | null {
    const view = this.view();
    return view ? textOf(view.state) : null;
  }

  /// The text as it is written to the file (null before the editor is connected).
  fileText(): string | null {
    return this.getText();
  }

  /// The file text with the user's style line written in as the settings line; the file text when either is missing.
  styledFileText(): string | null {
    const view = this.view();
    const line = this.#settings().styleLine;
    if (!view || line === null) return this.fileText();
    const spec = writeDocumentSettings(view.state, line);
    return spec ? textOf(view.state.update({ ...spec, filter: false }).state) : textOf(view.state);
  }

  /// The file length of the current text, or null before connection.
  getLength(): number | null {
    const view = this.view();
    return view ? fileLength(view.state) : null;
  }

  /// The settings line's text, or null.
  documentSettings(): string | null {
    const view = this.view();
    return view ? readDocumentSettings(view.state) : null;
  }

  /// Writes the settings line, recorded in the history.
  setDocumentSettings(text: string | null): void {
    this.#writeSettings(text, true);
  }

  #writeSettings(text: string | null, isRecorded: boolean): void {
    const view = this.view();
    const spec = view && writeDocumentSettings(view.state, text, isRecorded);
    if (!view || !spec) return;
    // A new look reflows every page: the line at the top stays there until the new layout is drawn.
    const changes = view.state.changes(spec.changes);
    const effects = pageOf(view.state, 0) ? scrollAnchorEffects(view, changes) : [];
    view.dispatch({ ...spec, changes, effects });
  }

  /// Shows a new document in the editor (a new undo history); held until the editor is connected.
  load(text: string): void {
    if (this.#component) this.#component.load(text);
    else this.#pending = text;
  }

  /// Brings the file's new text into the editor as one change, or loads it anew.
  reload(text: string): void {
    if (this.#component) this.#component.reload(text);
    else this.#pending = text;
  }

  /// Lays the page view out anew.
  layOutAnew(): void {
    this.controllers.pageLayout?.anew();
  }

  /// Inserts pictures and focuses the editor.
  insertImages(paths: readonly string[], place: DropPlace | null): void {
    this.controllers.images?.insertImages(paths, place);
    this.focus();
  }

  /// Points the picture at a position to a new path.
  setImagePath(position: number, path: string): void {
    this.controllers.images?.setImagePath(position, path);
  }

  /// Changes picture paths by a map of old to new.
  relinkImages(paths: ReadonlyMap<string, string>): void {
    this.controllers.images?.relinkImages(paths);
  }

  /// Reloads changed pictures and schedules the page layout; nothing for an empty list.
  picturesChanged(paths: readonly string[]): void {
    if (paths.length === 0) return;
    this.controllers.images?.reloadPictures(paths);
    this.controllers.pageLayout?.schedule();
  }

  /// The selection as a find query text.
  selectionQuery(): string {
    const find = this.controllers.find;
    if (find) return find.selectionQuery() ?? "";
    const view = this.view();
    return view ? view.state.sliceDoc(view.state.selection.main.from, view.state.selection.main.to) : "";
  }

  /// Scrolls the caret to the upper part of the view.
  scrollToCaret(): void {
    const caret = this.controllers.caret;
    if (caret) return caret.scrollToCaret();
    const view = this.view();
    if (!view) return;
    const margin = Math.round(view.scrollDOM.clientHeight / 4);
    view.dispatch({ effects: EditorView.scrollIntoView(view.state.selection.main.head, { y: "start", yMargin: margin }) });
  }

  /// The editor's drawn background colour as CSS; the theme's primary background when it draws none.
  background(): string {
    const view = this.view();
    const fallback = () => {
      const root = typeof document === "undefined" ? null : document.documentElement;
      return root ? getComputedStyle(root).getPropertyValue("--color--background--primary").trim() : "";
    };
    if (!view) return fallback();
    const colour = getComputedStyle(view.dom).backgroundColor;
    const drawn = readColour(colour);
    return drawn && drawn.alpha > 0 ? colour : fallback();
  }

  /// Turns the previewing switch on or off.
  setPreviewing(isOn: boolean): void {
    this.view()?.dispatch({ effects: setPreviewing.of(isOn) });
  }

  /// Sets the colour or background of a colour span.
  setSpan(kind: "color" | "background", colour: string | null): void {
    this.format(kind, colour);
  }

  /// Sets a frontmatter variable.
  setVariable(name: string, value: string): void {
    this.#dispatchWith((state) => setVariable(state, name, value));
  }

  /// Adds a frontmatter variable; whether it was added.
  addVariable(name: string): boolean {
    return this.#dispatchWith((state) => addVariable(state, name));
  }

  /// Removes a frontmatter variable.
  removeVariable(name: string): void {
    this.#dispatchWith((state) => removeVariable(state, name));
  }

  /// Renames a variable and its placeholders; whether it was renamed.
  renameVariable(name: string, newName: string): boolean {
    return this.#dispatchWith((state) => renameVariable(state, name, newName));
  }

  #dispatchWith(make: (state: EditorView["state"]) => import("@codemirror/state").TransactionSpec | null): boolean {
    const view = this.view();
    const spec = view ? make(view.state) : null;
    if (!view || !spec) return false;
    view.dispatch(spec);
    return true;
  }

  // Page breaks stay put while `break.before` changes; a newly chosen family is loaded.
  #aroundStyle(param: string, value: unknown, write: () => void): void {
    const layout = this.controllers.pageLayout;
    const isBreak = param === "break.before" || param.endsWith(".break.before");
    if (isBreak) layout?.hold();
    write();
    if (isBreak) layout?.force();
    if (param.endsWith("font.family") && typeof value === "string" && value !== "") this.controllers.fonts?.loadFamily(value);
  }

  /// Writes a style parameter of a group through the settings store.
  setStyle(group: string, param: string, value: unknown): void {
    this.#aroundStyle(param, value, () => this.#settings().setStyle(group, param, value));
  }

  /// Writes a setting of the block at the caret.
  setOwnStyle(path: string, value: unknown): void {
    this.#aroundStyle(path, value, () => this.controllers.blocks?.setOwnStyle(path, value));
  }

  /// Gives the block at the caret these settings as its whole own settings.
  setOwnStyles(styles: Record<string, unknown>): void {
    this.controllers.blocks?.setOwnStyles(styles);
  }

  /// Sets the alt text or the title (a block picture's caption) of the picture at the caret.
  setImageText(field: "alt" | "title", text: string): void {
    this.controllers.images?.setImageText(field, text);
  }

  /// Sets a look of the caret table's header, column or row.
  setCellLook(part: "header" | "column" | "row", param: string, value: unknown): void {
    this.controllers.blocks?.setCellLook(part, param, value);
    if (param.endsWith("font.family") && typeof value === "string" && value !== "") this.controllers.fonts?.loadFamily(value);
  }

  /// Sets the alignment of the caret's table column ("left", "center", "right" or "" for none).
  setColumnAlign(align: string): void {
    this.controllers.blocks?.setColumnAlign(align);
  }

  /// Writes a layout key: the page zoom, or the settings store's layout and then the width guides.
  setLayout(key: string, value: unknown): void {
    if (key === "editor.page.zoom") {
      // Null is the default: written as the setting first, then zoomed to, so that a zoom shown
      // ahead of its setting gives way.
      if (value === null) {
        this.#settings().setLayout(key, null);
        value = (this.#settings().editor as { page?: { zoom?: unknown } }).page?.zoom;
      }
      if (typeof value === "string" || typeof value === "number") this.controllers.pageZoom?.zoomTo(value);
      return;
    }
    this.#settings().setLayout(key, value);
    if (pageKey(key)) this.#component?.showWidth();
  }

  /// Writes a page setting, then shows the width guides.
  setPageSetting(key: string, value: unknown): void {
    this.#settings().setPageSetting(key, value);
    this.#component?.showWidth();
  }

  /// Writes the paper, then shows the width guides.
  setPaper(paper: Parameters<EditorSettings["setPaper"]>[0]): void {
    this.#settings().setPaper(paper);
    this.#component?.showWidth();
  }

  /// Resets the user's default of a layout key, clearing the document's value where it has its own.
  resetLayoutToFactory(key: string): void {
    const settings = this.#settings();
    settings.resetLayoutDefault(key);
    if (settings.documentSettings !== null || !settings.isDocumentParam(key)) this.setLayout(key, null);
  }

  /// Resets the user's default of a style parameter, clearing the document's value where it has its own.
  resetStyleToFactory(group: string, param: string): void {
    const settings = this.#settings();
    settings.resetStyleDefault(group, param);
    if (settings.documentSettings !== null || group === "markdown") this.setStyle(group, param, null);
  }

  /// Applies a setting shared by another window; a changed centred width shows the guides.
  applySetting(key: string, value: unknown): void {
    const settings = this.#settings();
    const before = centeredWidth(settings.editor);
    settings.applySetting(key, value);
    if (key === "editor.settings" && centeredWidth(settings.editor) !== before) this.#component?.showWidth();
  }
}

/// The editor store of this window.
export const editorStore = defineStore("editor", () => new EditorStore());
