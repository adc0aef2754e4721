// The format sidebar's style state: the selection it follows, the groups it shows, the font lists
// and the colour preview, shared by its style, override and document sections.
import { cloneSettings, deletePath, getPath, setPath, withoutLevels } from "../../../document";
import type { PublishedFormats } from "../../../editor/outline/formats";
import type { Family } from "../../../platform/types";
import type { Choices } from "../../settings/controls/choices";
import {
  defaultValue,
  documentGroups,
  factoryOf,
  fallbackOf,
  isChanged,
  isDocumentOwn,
  isFilterable,
  isOverridden,
  isUserDefault,
  keptOf,
  overrideGroups,
  ownValue,
  paramsOf,
  set,
  sourceOf,
  styleGroups,
  type StyleGroup,
  type StyleSource,
  type StyleWriter,
} from "./model";
import { familyChoices } from "./fonts";
import { say } from "../../../words";
import { paramName, rowsOf, type RowNeeds, type StyleRow } from "./rows";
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
  /// The system font's name as the last answer gave it, shown until this start's answer comes.
  knownSystemFont?: { read(): string | null; keep(name: string | null): void };
  timer?: Timer;
  /// Runs a change whose folds must finish at once.
  instantly?(run: () => void): void;
}

export class StylePanel {
  selection = $state.raw<Selection>({ keys: ["text"], own: null, column: null, row: null, span: null });
  isUserShown = $state(false);
  fonts = $state.raw<Family[]>([]);
  systemFont = $state.raw<string | null>(null);
  weightsKnown = $state.raw<Record<string, number[]>>({});
  /// What each filtered group keeps showing, by section and group.
  filtered = $state.raw<Record<string, Record<string, unknown>>>({});
  #stores: PanelStores;
  #selector: Selector;
  #isListing = false;
  #weighing = new Set<string>();
  #preview: { group: string; param: string; value: unknown } | null = null;
  // What the snapshots were taken against: the applied settings and theme, each group's own settings.
  #seen: { applied: Plain; theme: "light" | "dark" };
  #ownsAtSnapshot: Record<string, string> = {};

  constructor(stores: PanelStores) {
    this.#stores = stores;
    this.#selector = new Selector({
      read: () => selectionOf(stores.formats(), stores.isMarkdown()),
      isShown: stores.isShown,
      // A new block is shown as it is, without rows folding in and out; a move to another cell
      // or span of the block moves only the cell and span groups.
      take: (selection, change) => {
        if (change === "cell") {
          this.selection = selection;
          this.#widenCells();
          return;
        }
        const shown = change === "block" ? new Set(this.#filterable().map(filterKey)) : null;
        (stores.instantly ?? ((run: () => void) => run()))(() => {
          this.selection = selection;
          if (shown) this.#snapshotNew(shown);
          else this.snapshotAll();
        });
      },
      timer: stores.timer,
    });
    this.selection = this.#selector.selection;
    this.systemFont = stores.knownSystemFont?.read() ?? null;
    this.#seen = { applied: stores.settings.applied, theme: stores.theme() };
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

  /// The parameters a group offers in its section, a filtered one only those it keeps unless searched.
  shownParams(group: StyleGroup, isSearched = false): string[] {
    const source = this.source;
    const all = paramsOf(group, source);
    if (this.isUserShown) return all.filter((param) => isUserDefault(source, group, param));
    if (group.section === "document") return all.filter((param) => isDocumentOwn(source, group, param));
    const kept = this.keptOf(group);
    return kept && !isSearched ? all.filter((param) => Object.hasOwn(kept, param)) : all;
  }

  keptOf(group: StyleGroup): Record<string, unknown> | null {
    return this.filtered[filterKey(group)] ?? null;
  }

  // A snapshot of nothing would hide the whole group: such a group shows everything.
  #snapshot(group: StyleGroup): Record<string, unknown> | null {
    if (!isFilterable(group, this.isUserShown)) return null;
    const kept = keptOf(this.source, group, paramsOf(group, this.source));
    return group.own !== undefined && Object.keys(kept).length === 0 ? null : kept;
  }

  /// Takes every filterable group's snapshot anew: a new subject, view or mode.
  snapshotAll(): void {
    const next: Record<string, Record<string, unknown>> = {};
    this.#ownsAtSnapshot = {};
    for (const group of this.#filterable()) {
      const kept = this.#snapshot(group);
      if (kept) next[filterKey(group)] = kept;
      this.#ownsAtSnapshot[filterKey(group)] = this.#ownText(group);
    }
    this.filtered = next;
  }

  // The block stayed: the groups shown before keep their filter as the user left it, new ones filter.
  #snapshotNew(shown: Set<string>): void {
    const next: Record<string, Record<string, unknown>> = {};
    for (const group of this.#filterable()) {
      const key = filterKey(group);
      const kept = shown.has(key) ? this.filtered[key] : this.#snapshot(group);
      if (!shown.has(key)) this.#ownsAtSnapshot[key] = this.#ownText(group);
      if (kept) next[key] = kept;
    }
    this.filtered = next;
  }

  /// The fold button: drops the snapshot to show everything, or takes a new one.
  toggleFilter(group: StyleGroup): void {
    const key = filterKey(group);
    const { [key]: dropped, ...rest } = this.filtered;
    const kept = dropped ? null : this.#snapshot(group);
    this.#ownsAtSnapshot[key] = this.#ownText(group);
    this.filtered = kept ? { ...rest, [key]: kept } : rest;
  }

  /// Follows a change of the applied settings or the drawn theme: the snapshots keep up with it.
  follow(): void {
    const applied = this.#stores.settings.applied;
    const theme = this.#stores.theme();
    const seen = this.#seen;
    this.#seen = { applied, theme };
    if (theme !== seen.theme) this.#carryShades(seen.theme, theme);
    if (applied !== seen.applied) this.#refresh();
  }

  #filterable = () => [...this.styleGroups, ...this.overrideGroups].filter((group) => isFilterable(group, this.isUserShown));

  #ownText(group: StyleGroup): string {
    return JSON.stringify(group.own ?? groupNode(this.#stores.settings.formatOwnSettings, group.key));
  }

  // A group the change did not touch shows what it uses now; what a deeper group took over stays,
  // so its rows do not vanish under the caret. A touched group keeps its snapshot to revert to.
  #refresh(): void {
    const source = this.source;
    const next = { ...this.filtered };
    for (const group of this.#filterable()) {
      const key = filterKey(group);
      const old = next[key];
      if (!old || this.#ownText(group) !== this.#ownsAtSnapshot[key]) continue;
      const kept = { ...(this.#snapshot(group) ?? {}) };
      for (const [param, value] of Object.entries(old))
        if (!Object.hasOwn(kept, param) && isOverridden(source, group, param)) kept[param] = value;
      if (group.own !== undefined && Object.keys(kept).length === 0) delete next[key];
      else next[key] = kept;
    }
    this.filtered = next;
  }

  // The colours group shows the shades of the drawn theme only: its snapshot moves to the new ones.
  #carryShades(from: "light" | "dark", to: "light" | "dark"): void {
    const colors = this.styleGroups.find((group) => group.key === "colors");
    const old = colors && this.filtered[filterKey(colors)];
    if (!colors || !old) return;
    const kept: Record<string, unknown> = {};
    for (const [param, value] of Object.entries(old)) {
      const tone = new RegExp(`^(primary|secondary)\\.${from}$`).exec(param);
      if (tone) kept[`${tone[1]}.${to}`] = ownValue(this.source, colors, `${tone[1]}.${to}`) ?? null;
      else kept[param] = value;
    }
    this.filtered = { ...this.filtered, [filterKey(colors)]: kept };
  }

  // The caret moved to another cell or span of the block: the own snapshots show what is set there too.
  #widenCells(): void {
    let next: Record<string, Record<string, unknown>> | null = null;
    for (const group of this.overrideGroups) {
      const key = filterKey(group);
      const old = this.filtered[key];
      if (!old || !group.own) continue;
      const lacking = Object.keys(group.own).filter((param) => group.own![param] != null && !Object.hasOwn(old, param));
      if (lacking.length === 0) continue;
      next ??= { ...this.filtered };
      next[key] = { ...old, ...Object.fromEntries(lacking.map((param) => [param, null])) };
    }
    if (next) this.filtered = next;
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

  rowsOf(group: StyleGroup, isSearched = false): StyleRow[] {
    return rowsOf(this.#needs, group, this.shownParams(group, isSearched));
  }

  /// Whether a row's revert button shows.
  isRevertible(row: StyleRow): boolean {
    const { group, param } = row;
    if (!group || param === "highlight" || param === "comments" || row.key.startsWith("image:")) return false;
    if (this.isUserShown) return defaultValue(this.source, group, param) !== undefined;
    const kept = this.keptOf(group);
    if (kept && Object.hasOwn(kept, param)) return !sameKept(ownValue(this.source, group, param), kept[param]);
    if (group.own !== undefined) return ownValue(this.source, group, param) !== undefined;
    return isChanged(this.source, group, param);
  }

  /// Sets a row back: the block's, cell's or span's own value goes, the document's goes back to the default.
  revert(row: StyleRow): void {
    const { group, param } = row;
    const editor = this.#stores.editor;
    const kept = this.keptOf(group);
    if (this.isUserShown) editor.resetStyleToFactory(group.key, param);
    else if (kept && Object.hasOwn(kept, param)) this.#restore(group, param, kept[param] ?? null);
    else if (group.isSpan) editor.setSpan(param === "color" ? "color" : "background", null);
    else if (group.cell) param === "align" ? editor.setColumnAlign("") : editor.setCellLook(group.cell, param, null);
    else if (group.isOwn) editor.setOwnStyle(param, null);
    else editor.setStyle(group.key, param, defaultValue(this.source, group, param) ?? null);
  }

  /// The revert button's tooltip: what the row goes back to, as a catalogue key with its values.
  revertLabel(row: StyleRow): { key: string; values?: Record<string, string> } {
    const { group, param } = row;
    const source = this.source;
    const name = paramName(group, param);
    const text = (value: unknown) => ({ key: "format.back", values: { name, value: valueText(value) } });
    if (this.isUserShown) return { key: "format.back.factory", values: { name, value: valueText(factoryOf(source, group, param)) } };
    if (group.isSpan) return { key: "format.back.span", values: { name } };
    const kept = this.keptOf(group);
    const snapshot = kept && Object.hasOwn(kept, param) ? kept[param] : undefined;
    if (group.own !== undefined) return snapshot == null ? { key: "format.back.override" } : text(snapshot);
    const target = snapshot ?? (kept && Object.hasOwn(kept, param) ? undefined : defaultValue(source, group, param));
    if (target != null) return text(target);
    const from = sourceOf(source, group);
    if (param.endsWith("font.family") && from !== null && defaultValue(source, group, param) === undefined)
      return { key: "format.back.as", values: { source: sourceText(from) } };
    if (/^heading\.\d$/.test(group.key)) return { key: "format.back.level", values: { name } };
    if (/^list\./.test(group.key)) return { key: "format.back.kind", values: { name } };
    return text(fallbackOf(source, group, param));
  }

  #restore(group: StyleGroup, param: string, value: unknown): void {
    const editor = this.#stores.editor;
    if (group.isSpan) editor.setSpan(param === "color" ? "color" : "background", (value as string | null) ?? null);
    else if (group.cell) param === "align" ? editor.setColumnAlign(String(value ?? "")) : editor.setCellLook(group.cell, param, value);
    else if (group.isOwn) editor.setOwnStyle(param, value);
    else editor.setStyle(group.key, param, value);
  }

  /// Sets every revertible row of a group at once.
  revertGroup(group: StyleGroup): void {
    const rows = this.rowsOf(group).filter((row) => this.isRevertible(row));
    if (rows.length === 0) return;
    const snapshot = this.keptOf(group);
    const target = (param: string) =>
      snapshot && Object.hasOwn(snapshot, param)
        ? (snapshot[param] ?? undefined)
        : group.isOwn
          ? undefined
          : defaultValue(this.source, group, param);
    if (group.isOwn) {
      const own = cloneSettings(this.selection.own?.settings ?? {});
      for (const row of rows) {
        const value = target(row.param);
        if (value === undefined) deletePath(own, row.param);
        else setPath(own, row.param, value);
      }
      this.#stores.editor.setOwnStyles(own);
      return;
    }
    const node = groupNode(this.#stores.settings.formatOwnSettings, group.key);
    for (const row of rows) {
      const fallback = target(row.param);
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
    // The system font's name shows in the rows at once: it does not wait for the longer list.
    const named = this.#stores.systemFontName().then((name) => {
      if (name !== this.systemFont) this.#stores.knownSystemFont?.keep(name);
      this.systemFont = name;
    });
    const listed = this.#stores.listFonts().then((fonts) => (this.fonts = fonts));
    Promise.all([listed, named])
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
    // Every row of the family and every rebuild before the answer share one request.
    if (this.#weighing.has(key)) return [];
    this.#weighing.add(key);
    this.#stores
      .weights(key)
      .then((weights) => (this.weightsKnown = { ...this.weightsKnown, [key]: weights }))
      .catch((failure) => console.error("The weights failed", failure))
      .finally(() => this.#weighing.delete(key));
    return [];
  }
}

// A family reads as its choice's name; an empty value is the system's.
function valueText(value: unknown): string {
  if (value === null || value === undefined || value === "") return say("format.other");
  return String(value);
}

// The catalogue has no phrase for an inline role's surrounding block: the text stands for it.
const sourceText = (from: string) => say(from === "surrounding" ? "format.what.text" : `format.what.${from}`);

const filterKey = (group: StyleGroup) => `${group.section} ${group.id} ${group.key}`;
const sameKept = (a: unknown, b: unknown) => JSON.stringify(a ?? null) === JSON.stringify(b ?? null);

const groupNode = (settings: Plain, key: string): Plain => cloneSettings(asPlain(withoutLevels(getPath(settings, key), key)));
const asPlain = (node: unknown): Plain => (typeof node === "object" && node !== null ? (node as Plain) : {});
