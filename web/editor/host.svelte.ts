// What the editor component reads of the window and document stores and the shortcut table, as
// one small seam: the window store and the table serve at once; the document store plugs itself
// in with `provideEditorHost`, and until then a stand-in keeps the editor usable.
import { shortcutOf, userShortcuts } from "../commands";
import { windowStore } from "../window/window.svelte";
import type { ViewId } from "./core/setup";
import { noFormat } from "./format/state";
import type { PublishedFormats } from "./outline/formats";
import type { PageSource } from "../write/options";

/// What the editor reads and writes of the window store.
export interface EditorWindow {
  readonly view: ViewId;
  readonly layout: "centered" | "flush";
  readonly isEnterParagraph: boolean;
  readonly isLayoutInstant: boolean;
  readonly isLeftShown: boolean;
  readonly handleGap: number;
  readonly isToggleOverText: boolean;
  readonly drawnTheme: string;
  readonly textTheme: string;
  readonly shownTheme: string;
  /// The centred layout's guidelines are drawn now.
  readonly isGuidelinesShown?: boolean;
  isTextUnderToolbar: boolean;
  toggleMarkdown(): void;
  switchCentered(isOn: boolean): void;
  /// Registers a part of the window (the editor registers what the find actions call).
  connect?(key: string, part: Record<string, unknown> | null): void;
}

/// The match count and current match the find reports.
export type FoundState = { count: number; current: number; isDone: boolean };

/// What the editor tells the document store.
export interface EditorDocument {
  /// The variables of the frontmatter as last published.
  readonly variables: readonly { name: string; value: string }[];
  /// Takes the frontmatter's variables.
  setVariables(list: { name: string; value: string }[]): void;
  /// The text was edited.
  edited(): void;
  /// The document's pictures: URLs for picture links and pictures pasted or dropped as files.
  readonly images?: {
    url(path: string): string | Promise<string> | null;
    addFiles(files: readonly File[], place: unknown): Promise<void>;
    /// Whether the picture menu offers Shrink for a link.
    canShrink(path: string): boolean;
    /// The picture menu's Shrink and Replace of the picture of a link at a position.
    act(kind: "shrink" | "replace", path: string, position: number): Promise<void>;
  } | null;
  /// The find's match count and current match.
  found: FoundState;
  /// The document's name, for the page view's placeholders.
  readonly name?: string;
  /// The outline's headings, the one holding the caret (-1 before the first) and the focused ones.
  sections?: readonly { id: string; title: string; level: number }[];
  activeSection?: number;
  focusedSections?: { first: number; last: number } | null;
  /// What is active at the caret, for the toolbar and the format sidebar.
  formats?: PublishedFormats;
  /// What the page view lays pages out with; null until the store has it.
  readonly pageSource?: PageSource | null;
}

/// The combination of a shortcut id ("Mod+B") or null; reactive so the keymap follows changes.
export type ShortcutTable = { combinationOf(id: string): string | null };

/// A window of its own for tests of the editor alone.
export class StandInWindow implements EditorWindow {
  view = $state<ViewId>("text");
  layout = $state<"centered" | "flush">("centered");
  isEnterParagraph = true;
  isLayoutInstant = false;
  isLeftShown = true;
  handleGap = 0;
  isToggleOverText = false;
  drawnTheme = "light";
  textTheme = "auto";
  shownTheme = "light";
  isTextUnderToolbar = $state(false);
  toggleMarkdown(): void {
    this.view = this.view === "markdown" ? "text" : "markdown";
  }
  switchCentered(isOn: boolean): void {
    this.layout = isOn ? "centered" : "flush";
  }
}

/// The document's published variables until the document store takes over.
export class StandInDocument implements EditorDocument {
  variables = $state.raw<{ name: string; value: string }[]>([]);
  found = $state.raw<FoundState>({ count: 0, current: -1, isDone: false });
  sections = $state.raw<readonly { id: string; title: string; level: number }[]>([]);
  activeSection = $state(-1);
  focusedSections = $state.raw<{ first: number; last: number } | null>(null);
  formats = $state.raw<PublishedFormats>({ ...noFormat, own: null });
  edits = 0;
  setVariables(list: { name: string; value: string }[]): void {
    this.variables = list;
  }
  edited(): void {
    this.edits++;
  }
}

/// Where the editor component finds its window, document and shortcuts.
export interface EditorHost {
  window(): EditorWindow;
  document(): EditorDocument;
  shortcuts(): ShortcutTable | null;
}

const standInDocument = new StandInDocument();

// A new record each time the user's shortcuts change, so the editor rebuilds its keymap.
function tableShortcuts(): ShortcutTable {
  userShortcuts();
  return { combinationOf: (id) => shortcutOf(id) || null };
}

/// The host of this page.
export const editorHost: EditorHost = {
  window: (): EditorWindow => windowStore.use(),
  document: () => standInDocument,
  shortcuts: tableShortcuts,
};

/// Plugs stores into the editor's host (the window store, the document store, the shortcut table).
export function provideEditorHost(parts: Partial<EditorHost>): void {
  Object.assign(editorHost, parts);
}
