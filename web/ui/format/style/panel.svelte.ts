// The format sidebar's style state: the selection it follows, the groups it shows, the font lists
// and the colour preview, shared by its style, override and document sections.
import { cloneSettings, deletePath, getPath, setPath, withoutLevels } from "../../../document";
import type { PublishedFormats } from "../../../editor/outline/formats";
import type { Family } from "../../../platform/types";
import type { Choices } from "../../settings/controls/choices";
import {
  defaultValue,
  documentGroups,
  isChanged,
  isDocumentOwn,
  isUserDefault,
  overrideGroups,
  ownValue,
  paramsOf,
  set,
  styleGroups,
  type StyleGroup,
  type StyleSource,
  type StyleWriter,
} from "./model";
import { familyChoices } from "./fonts";
import { rowsOf, type RowNeeds, type StyleRow } from "./rows";
import { selectionOf, Selector, type Selection, type Timer } from "./selection";

type Plain = Record<string, unknown>;

/// What the panel reads and writes through.
export interface PanelStores {
  settings: {
    applied: Plain;
    formatOwnSettings: Plain;
    formatDefaults: Plain;
    documentSettings: unknown | null;
    app: Plain;
    isCommentsShown: boolean;
    markdownLook: unknown;
    toggleComments(): void;
    setGroupNode(group: string, node: Plain): void;
  };
  editor: StyleWriter & {
    setImageText(field: "alt" | "title", text: string): void;
    setPreviewing(isOn: boolean): void;
    resetStyleToFactory(group: string, param: string): void;
  };
  formats(): PublishedFormats;
  isMarkdown(): boolean;
  isShown(): boolean;
  theme(): "light" | "dark";
  listFonts(): Promise<Family[]>;
  systemFontName(): Promise<string | null>;
  weights(family: string): Promise<number[]>;
  timer?: Timer;
}

export class StylePanel {
  selection = $state.raw<Selection>({ keys: ["text"], own: null, column: null, row: null, span: null });
  isUserShown = $state(false);
  fonts = $state.raw<Family[]>([]);
  systemFont = $state.raw<string | null>(null);
  weightsKnown = $state.raw<Record<string, number[]>>({});
  #stores: PanelStores;
  #selector: Selector;
  #isListing = false;
  #preview: { group: string; param: string; value: unknown } | null = null;

  constructor(stores: PanelStores) {
    this.#stores = stores;
    this.#selector = new Selector({
      read: () => selectionOf(stores.formats(), stores.isMarkdown()),
      isShown: stores.isShown,
      take: (selection) => (this.selection = selection),
      timer: stores.timer,
    });
    this.selection = this.#selector.selection;
  }

  /// Follows the caret; at once when the panel shows or the view switches.
  selectAt(immediately = false): void {
    this.#selector.selectAt(immediately);
  }

  stop(): void {
    this.#selector.cancel();
  }

  source = $derived.by<StyleSource>(() => {
    const { settings } = this.#stores;
    return {
      applied: settings.applied,
      formatOwnSettings: settings.formatOwnSettings,
      formatDefaults: settings.formatDefaults,
      documentSettings: settings.documentSettings,
      app: settings.app,
      theme: this.#stores.theme(),
      selection: this.selection,
    };
  });

  /// Whether the user has any default the panel shows.
  hasDefaults = $derived.by(() => Object.keys(this.#stores.settings.formatDefaults).length > 0);

  styleGroups = $derived.by<StyleGroup[]>(() => {
    if (!this.isUserShown) return styleGroups(this.selection);
    const source = this.source;
    return documentGroups(source)
      .map((group): StyleGroup => ({ ...group, section: "style", isDocument: false }))
      .concat(styleGroups(this.selection).filter((group) => group.key === "colors" || group.key === "text"))
      .filter((group, at, all) => all.findIndex((other) => other.key === group.key) === at)
      .filter((group) => paramsOf(group, source).some((param) => isUserDefault(source, group, param)));
  });
  overrideGroups = $derived(this.isUserShown ? [] : overrideGroups(this.selection));
  documentGroups = $derived.by(() => (this.isUserShown || this.#stores.isMarkdown() ? [] : documentGroups(this.source)));

  /// The parameters a group shows in its section.
  shownParams(group: StyleGroup): string[] {
    const source = this.source;
    const all = paramsOf(group, source);
    if (this.isUserShown) return all.filter((param) => isUserDefault(source, group, param));
    if (group.section === "document") return all.filter((param) => isDocumentOwn(source, group, param));
    return all;
  }

  #needs = $derived.by<RowNeeds>(() => {
    const { settings, editor } = this.#stores;
    return {
      source: this.source,
      writer: editor,
      familyChoices: (group, current) => this.familyChoices(group, current),
      weightsOf: (family) => this.weightsOf(family),
      markdown: {
        isCommentsShown: settings.isCommentsShown,
        toggleComments: () => settings.toggleComments(),
        highlight: (settings.markdownLook as Plain | null)?.highlight,
        setHighlight: (value) => editor.setStyle("markdown", "highlight", value === true ? null : value),
      },
      preview: (group, param, value) => this.preview(group, param, value),
      endPreview: (group, param) => this.endPreview(group, param),
    };
  });

  rowsOf(group: StyleGroup): StyleRow[] {
    return rowsOf(this.#needs, group, this.shownParams(group));
  }

  /// Whether a row's revert button shows.
  isRevertible(row: StyleRow): boolean {
    const { group, param } = row;
    if (!group || param === "highlight" || param === "comments" || row.key.startsWith("image:")) return false;
    if (this.isUserShown) return defaultValue(this.source, group, param) !== undefined;
    if (group.own !== undefined) return ownValue(this.source, group, param) !== undefined;
    return isChanged(this.source, group, param);
  }

  /// Sets a row back: the block's, cell's or span's own value goes, the document's goes back to the default.
  revert(row: StyleRow): void {
    const { group, param } = row;
    const editor = this.#stores.editor;
    if (this.isUserShown) editor.resetStyleToFactory(group.key, param);
    else if (group.isSpan) editor.setSpan(param === "color" ? "color" : "background", null);
    else if (group.cell) param === "align" ? editor.setColumnAlign("") : editor.setCellLook(group.cell, param, null);
    else if (group.isOwn) editor.setOwnStyle(param, null);
    else editor.setStyle(group.key, param, defaultValue(this.source, group, param) ?? null);
  }

  /// Sets every revertible row of a group at once.
  revertGroup(group: StyleGroup): void {
    const rows = this.rowsOf(group).filter((row) => this.isRevertible(row));
    if (rows.length === 0) return;
    if (group.isOwn) {
      const kept = cloneSettings(this.selection.own?.settings ?? {});
      for (const row of rows) deletePath(kept, row.param);
      this.#stores.editor.setOwnStyles(kept);
      return;
    }
    const node = groupNode(this.#stores.settings.formatOwnSettings, group.key);
    for (const row of rows) {
      const fallback = defaultValue(this.source, group, row.param);
      if (fallback === undefined) deletePath(node, row.param);
      else setPath(node, row.param, fallback);
    }
    this.#stores.settings.setGroupNode(group.key, node);
  }

  // A drag's previews stay out of the history; the pick then writes one change from the old value.
  preview(group: StyleGroup, param: string, value: string): void {
    const editor = this.#stores.editor;
    if (this.#preview === null) this.#preview = { group: group.id, param, value: this.#current(group, param) };
    editor.setPreviewing(true);
    set(this.source, editor, group, param, value);
    editor.setPreviewing(false);
  }

  endPreview(group: StyleGroup, param: string): void {
    const preview = this.#preview;
    this.#preview = null;
    if (!preview || preview.group !== group.id || preview.param !== param) return;
    const editor = this.#stores.editor;
    editor.setPreviewing(true);
    set(this.source, editor, group, param, preview.value);
    editor.setPreviewing(false);
  }

  #current(group: StyleGroup, param: string): unknown {
    return ownValue(this.source, group, param) ?? null;
  }

  /// Asks for the font list once it is needed (again after a failure).
  listFonts(): void {
    if (this.#isListing || this.fonts.length > 0) return;
    this.#isListing = true;
    Promise.all([this.#stores.listFonts(), this.#stores.systemFontName()])
      .then(([fonts, name]) => {
        this.fonts = fonts;
        this.systemFont = name;
      })
      .catch((failure) => console.error("The font list failed", failure))
      .finally(() => (this.#isListing = false));
  }

  familyChoices(group: StyleGroup, current: string | null): Choices {
    return familyChoices({ group, current, fonts: this.fonts, systemFont: this.systemFont, settings: this.source.applied });
  }

  weightsOf(family: string | null): readonly number[] {
    const key = family ?? "";
    const known = this.weightsKnown[key];
    if (known) return known;
    this.#stores
      .weights(key)
      .then((weights) => (this.weightsKnown = { ...this.weightsKnown, [key]: weights }))
      .catch((failure) => console.error("The weights failed", failure));
    return [];
  }
}

const groupNode = (settings: Plain, key: string): Plain => cloneSettings(asPlain(withoutLevels(getPath(settings, key), key)));
const asPlain = (node: unknown): Plain => (typeof node === "object" && node !== null ? (node as Plain) : {});
