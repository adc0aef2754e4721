// The settings store of a window: the user's settings from local storage, the open document's
// settings line, the merged views the interface reads and the actions that change them.
import {
  cloneSettings,
  deletePath,
  factoryStyles,
  familiesOf,
  getPath,
  groups,
  readSettingsLine,
  resolve,
  setPath,
  shown,
  writeSettingsLine,
  type Settings,
  type SettingsRecord,
} from "../document";
import {
  leavesTextWidth,
  paperKey,
  paperOf,
  paperOrientation,
  settingsOfPaper,
  defaultPaper as factoryPaper,
  type PaperRecord,
} from "../document/style/paper";
import { defineStore } from "../lib/store.svelte";
import { appDefaults, editorFactory, factoryOf, layoutKeys } from "./schema";
import { asRecord, hasLeaves, merged, sameValue, stableRecord, withChange, type Plain } from "./records";
import { editRunning, type RunningAction, type RunningEdit } from "./running";
import { pageStored, type StoredSettings } from "./stored";
import { acceptance, postponement, type TermsQuestion } from "./terms";
import { UpdateState, type UpdateNative } from "./update/update.svelte";
import { languageCode } from "../words";
import platform from "../platform";
import {
  lightness,
  ownValueFor,
  presetOf,
  presetFamilies,
  presetKinds,
  presetValues,
  type Palette,
  type PresetKind,
  type Theme,
  type Tone,
  type TopBar,
} from "./presets";

/// The family whose shown theme's field an "app.appearance." + own key + "." + field key edits.
function overrideOf(key: string): { kind: PresetKind; own: string; field: string } | null {
  const match = /^app\.appearance\.(\w+)\.(\w+)$/.exec(key);
  const kind = match ? presetKinds.find((each) => presetFamilies[each].own === match[1]) : undefined;
  return match && kind ? { kind, own: match[1], field: match[2] } : null;
}

const appPath = (key: string) => (key.startsWith("app.") ? key.slice(4) : key);

// Whether settings leave room for text between the side margins of their paper.
const hasTextWidth = (settings: Plain) => leavesTextWidth(asRecord(settings.page) as Parameters<typeof leavesTextWidth>[0]);

/// How the store reads and writes the document's settings line (the editor hands it over).
export interface SettingsLineLink {
  /// The current settings line text, or null.
  read(): string | null;
  /// Replaces the line (null removes it); `isRecorded` false keeps it out of the undo history.
  write(text: string | null, options: { isRecorded: boolean }): void;
}

/// One layout key's current, default and factory value.
export interface LayoutParam {
  value: unknown;
  default: unknown;
  factory: unknown;
}

const perTheme = <T>(value: (theme: Theme) => T): Record<Theme, T> => ({ light: value("light"), dark: value("dark") });

type RecordField = "appOwn" | "editorOwn" | "editorDefaults" | "userDefaults";

const withoutComments = (node: unknown): Plain => {
  const { comments: _comments, ...rest } = asRecord(node);
  return cloneSettings(rest);
};

/// The settings store of one window.
export class SettingsStore {
  /// The app settings as stored: differences from the defaults.
  appOwn = $state.raw<Plain>({});
  /// The window's editor view settings as stored.
  editorOwn = $state.raw<Plain>({});
  /// The user's editor defaults as stored.
  editorDefaults = $state.raw<Plain>({});
  /// The user's default document settings.
  userDefaults = $state.raw<Plain>({});
  /// The open document's settings record, or null when it has no settings line.
  documentSettings = $state.raw<SettingsRecord | null>(null);
  /// The settings line text last read, or null.
  documentSettingsText = $state.raw<string | null>(null);
  /// The experimental switch; only a received setting changes it.
  isExperimental = $state(false);
  /// The update version the user asked to hear no more of (kept by the update state).
  quietVersion = $state.raw<unknown>(null);
  /// The stored answers of the terms question.
  termsAccepted = $state.raw<unknown>(null);
  termsLater = $state.raw<unknown>(null);
  /// The makers' switch that shows a terms question regardless.
  termsFake = $state.raw<unknown>(null);

  #stored: StoredSettings;
  #link: SettingsLineLink | null = null;
  #stableStyle = stableRecord();
  #stableDefaults = stableRecord();
  get #appearance() {
    return getPath(this.app, "appearance");
  }

  /// The update state: the newer release, the user's checks and an update's progress.
  update: UpdateState;

  constructor(stored: StoredSettings, native: UpdateNative = platform) {
    this.#stored = stored;
    this.update = new UpdateState({
      native,
      quiet: () => this.quietVersion,
      keepQuiet: (version) => {
        this.quietVersion = version;
        this.#stored.writeStored("update.quiet", version);
      },
      isAutomatic: () => getPath(this.app, "about.updates") === true,
      language: () => languageCode(),
      report: (what, failure) => console.error(what, failure),
    });
    this.appOwn = asRecord(stored.readStored("app.settings", {}));
    this.editorOwn = asRecord(stored.readStored("editor.settings", {}));
    this.editorDefaults = asRecord(stored.readStored("editor.defaults", {}));
    this.userDefaults = asRecord(stored.readStored("defaults.settings", {}));
    this.quietVersion = stored.readStored("update.quiet", null);
    this.termsAccepted = stored.readStored("terms.accepted", null);
    this.termsLater = stored.readStored("terms.later", null);
    this.termsFake = stored.readStored("terms.fake", null);
  }

  /// The app settings with the defaults filled in.
  app = $derived(merged(appDefaults, this.appOwn));
  /// The editor view settings: factory values, the user's defaults, then the window's own.
  editor = $derived(merged(editorFactory, this.editorDefaults, this.editorOwn));
  /// The app theme: "auto", "light" or "dark".
  theme = $derived(getPath(this.app, "appearance.theme") as string);
  /// Autosave is on.
  isAutosave = $derived(getPath(this.app, "functionality.files.autosave") === true);
  /// The centred layout's guidelines are on.
  isGuidelines = $derived(getPath(this.editor, "text.centered.guidelines") === true);
  /// The Markdown view shows HTML comments.
  isCommentsShown = $derived(getPath(this.editor, "markdown.comments") === "shown");

  /// The user's default document settings.
  defaultSettings = $derived(this.userDefaults);
  /// The document's own settings when it has a settings line, else the user's defaults.
  ownSettings = $derived<Plain>(this.documentSettings ? (this.documentSettings.settings as Plain) : this.defaultSettings);
  /// The line that carries the user's defaults into a document without a line of its own, or null.
  styleLine = $derived.by(() => {
    if (this.documentSettings) return null;
    const text = writeSettingsLine({ settings: this.userDefaults as Settings, rest: [] });
    return text === writeSettingsLine(null) ? null : text;
  });
  /// The window's Markdown look, kept as the same object while its content is unchanged.
  markdownStyle = $derived(this.#stableStyle(withoutComments(this.editorOwn.markdown)));
  /// The user's default Markdown look, kept as the same object while its content is unchanged.
  markdownDefaults = $derived(this.#stableDefaults(withoutComments(this.editorDefaults.markdown)));
  /// The document's settings plus the Markdown view's look when it has one.
  applied = $derived.by<Plain>(() => {
    const markdown = merged(this.markdownDefaults, this.markdownStyle);
    return hasLeaves(markdown) ? { ...this.ownSettings, markdown } : this.ownSettings;
  });
  /// The resolved looks of every style role.
  looks = $derived(resolve(this.applied));
  /// The Markdown view's shown look.
  markdownLook = $derived(shown(this.applied, "markdown"));
  /// The font families of the looks by role.
  roleFamilies = $derived(familiesOf(this.looks));
  /// What the format sidebar edits: the own settings with the window's Markdown look.
  formatOwnSettings = $derived<Plain>(
    hasLeaves(this.markdownStyle) ? { ...this.ownSettings, markdown: this.markdownStyle } : this.ownSettings,
  );
  /// What the format sidebar shows as defaults: the user's defaults with their Markdown look.
  formatDefaults = $derived<Plain>(
    hasLeaves(this.markdownDefaults) ? { ...this.userDefaults, markdown: this.markdownDefaults } : this.userDefaults,
  );
  /// The page settings with the factory values filled in.
  page = $derived(merged(factoryStyles.page, this.ownSettings.page));
  /// The document's paper.
  paper = $derived<PaperRecord>(paperOf(asRecord(this.ownSettings.page)));
  /// The paper of the user's default page settings.
  defaultPaper = $derived<PaperRecord>(paperOf(asRecord(this.defaultSettings.page)));
  /// The paper word, or "WxH" in points with the smaller side first.
  paperSize = $derived(paperKey(this.paper));
  /// "landscape" when the paper is wider than high, else "portrait".
  orientation = $derived(paperOrientation(this.paper));
  /// Every layout key with its value, default and factory value.
  layoutParamDefaults = $derived.by(() => {
    const out: Record<string, LayoutParam> = {};
    for (const key of layoutKeys) out[key] = { value: this.layoutValue(key), default: this.defaultOf(key), factory: factoryOf(key) };
    return out;
  });
  /// The appearance values per theme (tones, toolbar looks, palettes with their overrides).
  topBar = $derived(perTheme((theme) => presetValues(this.#appearance, "topBars", theme) as unknown as TopBar));
  tone = $derived(perTheme((theme) => presetValues(this.#appearance, "tones", theme) as unknown as Tone));
  groupColors = $derived(perTheme((theme) => presetValues(this.#appearance, "palette", theme) as unknown as Palette));
  borderContrast = $derived(perTheme((theme) => this.topBar[theme].borderContrast));
  scrollShadows = $derived(perTheme((theme) => this.topBar[theme].scrollShadows));
  iconsContrast = $derived(perTheme((theme) => this.topBar[theme].iconsContrast));
  handles = $derived(perTheme((theme) => ({ contrast: this.topBar[theme].handleContrast, isFlat: this.topBar[theme].flatHandles })));
  /// The toolbar gradient's lightness per theme.
  toolbarGradient = $derived(
    perTheme((theme) => {
      const value = lightness(theme, this.tone[theme].secondaryBrightness * (1 + this.topBar[theme].gradient / 100));
      return theme === "light" ? Math.min(1, value) : value;
    }),
  );
  /// The accent setting: a colour, "system", or null for none.
  accent = $derived.by(() => {
    const value = getPath(this.#appearance, "accent");
    return typeof value === "string" && value !== "none" ? value : null;
  });

  /// Which running rows the document has.
  running = $derived.by(() => {
    const has = (key: string) => getPath(this.ownSettings, key) !== undefined;
    const placed = (where: string) => {
      const first = getPath(this.ownSettings, `page.${where}.first`);
      return has(`page.${where}.content`) || (typeof first === "string" && first !== "");
    };
    return {
      header: has("page.header.content"),
      footer: has("page.footer.content"),
      firstPage: has("page.header.first") || has("page.footer.first"),
      isPlaced: { header: placed("header"), footer: placed("footer") },
      factory: { header: factoryOf("page.header.margin"), footer: factoryOf("page.footer.margin") },
    };
  });

  // Each change applies to the record as stored now, so a window that missed another window's
  // change does not write its stale copy back over it.
  #change(key: string, field: RecordField, change: (record: Plain) => Plain): void {
    const next = change(cloneSettings(asRecord(this.#stored.readFresh<unknown>(key, {}, this[field]))));
    this[field] = next;
    this.#stored.writeStored(key, next);
  }

  /// Takes a setting another window shared: the state it belongs to is replaced, nothing is written.
  applySetting(key: string, value: unknown): void {
    if (key === "app.settings") this.appOwn = asRecord(value);
    else if (key === "editor.settings") this.editorOwn = asRecord(value);
    else if (key === "editor.defaults") this.editorDefaults = asRecord(value);
    else if (key === "defaults.settings") this.userDefaults = asRecord(value);
    else if (key === "app.isExperimental") this.isExperimental = value === true;
    else if (key === "update.quiet") this.quietVersion = value;
    else if (key === "terms.accepted") this.termsAccepted = value;
    else if (key === "terms.later") this.termsLater = value;
  }

  /// Tells the native side the user's automatic update checking.
  tellUpdateCheck(isOn: unknown): void {
    this.update.tellUpdateCheck(isOn);
  }

  /// Stores the acceptance of the current terms.
  acceptTerms(now = new Date()): void {
    this.termsAccepted = acceptance(now);
    this.#stored.writeStored("terms.accepted", this.termsAccepted);
  }

  /// Stores the postponement of the current terms in this application version.
  postponeTerms(app: string, now = new Date()): void {
    this.termsLater = postponement(app, now);
    this.#stored.writeStored("terms.later", this.termsLater);
  }

  /// Shows the question of this kind regardless (null switches it off).
  setTermsFake(kind: TermsQuestion | null): void {
    this.termsFake = kind;
    this.#stored.writeStored("terms.fake", kind);
  }

  /// Sets an app setting; null or the default removes it.
  setApp(path: string, value: unknown): void {
    this.#change("app.settings", "appOwn", (record) => withChange(record, path, value, getPath(appDefaults, path)));
  }

  /// Sets the window's editor view setting; null or the user's default removes it.
  setEditor(path: string, value: unknown): void {
    const fallback = this.defaultOf(`editor.${path}`);
    this.#change("editor.settings", "editorOwn", (record) => withChange(record, path, value, fallback));
  }

  /// Sets the user's editor default; null or the factory value removes it.
  setEditorDefault(path: string, value: unknown): void {
    this.#change("editor.defaults", "editorDefaults", (record) => withChange(record, path, value, getPath(editorFactory, path)));
  }

  /// The value a settings sidebar key shows; an appearance override key reads the shown theme's.
  settingValue(key: string, theme: Theme): unknown {
    const override = overrideOf(key);
    if (override) return presetValues(this.#appearance, override.kind, theme)[override.field] ?? null;
    return getPath(this.app, appPath(key)) ?? null;
  }

  /// Sets a settings sidebar key; an appearance override is stored for the shown theme.
  setSetting(key: string, value: unknown, theme: Theme): void {
    const override = overrideOf(key);
    if (!override) return this.setApp(appPath(key), value);
    const own = ownValueFor(this.#appearance, override.kind, theme, override.field, value);
    this.setApp(`appearance.${override.own}.${theme}.${override.field}`, own);
  }

  /// The value a key goes back to: the preset's for an override, else the app default.
  defaultSettingValue(key: string, theme: Theme): unknown {
    const override = overrideOf(key);
    if (override) return presetOf(this.#appearance, override.kind, theme)[override.field] ?? null;
    return getPath(appDefaults, appPath(key)) ?? null;
  }

  /// Whether a key holds an override for the shown theme or differs from its default.
  isSettingChanged(key: string, theme: Theme): boolean {
    const override = overrideOf(key);
    if (override) return getPath(this.appOwn, `appearance.${override.own}.${theme}.${override.field}`) != null;
    // A value stored although it equals the default (another version or window wrote it) is no change.
    const own = getPath(this.appOwn, appPath(key));
    return own !== undefined && !sameValue(own, getPath(appDefaults, appPath(key)));
  }

  /// Puts a key back: clears the shown theme's override or the stored app setting.
  resetSetting(key: string, theme: Theme): void {
    const override = overrideOf(key);
    this.setApp(override ? `appearance.${override.own}.${theme}.${override.field}` : appPath(key), null);
  }

  /// Whether a preset family has any override for the theme.
  hasOverrides(kind: PresetKind, theme: Theme): boolean {
    return hasLeaves(getPath(this.appOwn, `appearance.${presetFamilies[kind].own}.${theme}`));
  }

  /// Chooses a family's preset for the theme, dropping the family's overrides of that theme.
  choosePreset(kind: PresetKind, name: string, theme: Theme): void {
    const fallback = getPath(appDefaults, `appearance.${kind}.${theme}`);
    this.#change("app.settings", "appOwn", (record) =>
      withChange(
        withChange(record, `appearance.${presetFamilies[kind].own}.${theme}`, null, undefined),
        `appearance.${kind}.${theme}`,
        name,
        fallback,
      ),
    );
  }

  /// Shows or hides the centred layout's guidelines.
  toggleGuidelines(): void {
    this.setEditor("text.centered.guidelines", !this.isGuidelines);
  }

  /// Shows or hides HTML comments in the Markdown view.
  toggleComments(): void {
    this.setEditor("markdown.comments", this.isCommentsShown ? "hidden" : "shown");
  }

  /// Takes the editor's way to read and write the settings line.
  connect(link: SettingsLineLink | null): void {
    this.#link = link;
  }

  /// Reads the document's settings line again when its text changed.
  readDocumentSettings(): void {
    const text = this.#link?.read() ?? null;
    if (text === this.documentSettingsText) return;
    this.documentSettingsText = text;
    this.documentSettings = text === null ? null : readSettingsLine(text);
  }

  /// Writes the document's settings (keeping what the line holds unread), or removes the line
  /// when nothing is left and the user has no defaults.
  setDocumentSettings(settings: Plain): void {
    const rest = this.documentSettings?.rest ?? [];
    const isEmpty = (record: Plain) => Object.keys(record).length === 0;
    const text =
      isEmpty(settings) && rest.length === 0 && isEmpty(this.defaultSettings)
        ? null
        : writeSettingsLine({ settings: settings as Settings, rest });
    if (text === this.documentSettingsText) return;
    this.#link?.write(text, { isRecorded: true });
    this.readDocumentSettings();
  }

  /// Writes the user's default styles into a document without a line of its own.
  writeStyle(): void {
    const line = this.styleLine;
    if (line === null) return;
    this.#link?.write(line, { isRecorded: false });
    this.readDocumentSettings();
  }

  /// Sets and stores the user's default document settings.
  setUserDefaults(settings: Plain): void {
    this.userDefaults = settings;
    this.#stored.writeStored("defaults.settings", settings);
  }

  #changeUserDefaults(change: (record: Plain) => Plain): void {
    this.#change("defaults.settings", "userDefaults", change);
  }

  /// Sets (or, with null, clears) one parameter of a style group.
  setStyle(group: string, param: string, value: unknown): void {
    const node = cloneSettings(asRecord(group === "markdown" ? this.markdownStyle : getPath(this.ownSettings, group)));
    if (value === null || value === undefined) deletePath(node, param);
    else setPath(node, param, value);
    this.setGroupNode(group, node);
  }

  /// Replaces a style group's own values, keeping its level groups.
  setGroupNode(group: string, node: Plain): void {
    if (group === "markdown") {
      this.#change("editor.settings", "editorOwn", (record) => {
        const next = cloneSettings(node);
        const comments = getPath(record, "markdown.comments");
        if (comments !== undefined) next.comments = comments;
        if (Object.keys(next).length > 0) record.markdown = next;
        else delete record.markdown;
        return record;
      });
      return;
    }
    const settings = cloneSettings(this.ownSettings);
    const next: Plain = cloneSettings(node);
    for (const level of groups[group]?.levels ?? []) {
      const kept = getPath(this.ownSettings, level);
      if (kept !== undefined) next[level.slice(group.length + 1)] = cloneSettings(kept);
    }
    if (Object.keys(next).length > 0) setPath(settings, group, next);
    else deletePath(settings, group);
    this.setDocumentSettings(settings);
  }

  /// Makes the document's value of a style parameter the user's default.
  redefineStyleDefault(group: string, param: string): void {
    const value = getPath(this.formatOwnSettings, `${group}.${param}`);
    if (group === "markdown") {
      this.setEditorDefault(`markdown.${param}`, value ?? null);
      this.setStyle("markdown", param, null);
    } else this.#changeUserDefaults((record) => withChange(record, `${group}.${param}`, value, undefined));
  }

  /// Removes the user's default of a style parameter.
  resetStyleDefault(group: string, param: string): void {
    if (group === "markdown") this.setEditorDefault(`markdown.${param}`, null);
    else this.#changeUserDefaults((record) => withChange(record, `${group}.${param}`, null, undefined));
  }

  /// The current value of a layout key.
  layoutValue(key: string): unknown {
    if (key === "page.size") return this.paperSize;
    if (key === "page.orientation") return this.orientation;
    const value = key.startsWith("editor.") ? getPath(this.editor, key.slice(7)) : getPath(this.ownSettings, key);
    return value ?? factoryOf(key);
  }

  /// The user's default of a layout key, else its factory value.
  defaultOf(key: string): unknown {
    if (key === "page.size") return paperKey(this.defaultPaper);
    if (key === "page.orientation") return paperOrientation(this.defaultPaper);
    const value = key.startsWith("editor.") ? getPath(this.editorDefaults, key.slice(7)) : getPath(this.defaultSettings, key);
    return value ?? factoryOf(key);
  }

  /// Whether a layout key belongs to the document rather than the window.
  isDocumentParam(key: string): boolean {
    return key.startsWith("page.");
  }

  /// Sets a layout key where it belongs.
  setLayout(key: string, value: unknown): void {
    if (key === "page.size") this.setPaperSize(value as string | null);
    else if (key === "page.orientation") this.setOrientation(value as string | null);
    else if (key.startsWith("page.")) this.setPageSetting(key, value);
    else if (key.startsWith("editor.")) this.setEditor(key.slice(7), value);
  }

  /// Sets the paper word (null: the user's default), keeping the orientation.
  setPaperSize(word: string | null): void {
    this.setPaper(paperOf({ size: word ?? (this.defaultOf("page.size") as string), orientation: this.orientation }));
  }

  /// Sets the orientation (null: the user's default), keeping the paper.
  setOrientation(word: string | null): void {
    this.setPaper(paperOf({ size: this.paperSize, orientation: word ?? (this.defaultOf("page.orientation") as string) }));
  }

  /// Sets the document's paper (null: the user's default paper); false, and nothing changed, when the margins would leave no text width.
  setPaper(paper: PaperRecord | null): boolean {
    return this.#setPage(this.withPaper(this.ownSettings, paper ?? this.defaultPaper));
  }

  #setPage(settings: Plain): boolean {
    if (!hasTextWidth(settings)) return false;
    this.setDocumentSettings(settings);
    return true;
  }

  /// A copy of the settings carrying the paper; the factory paper is stored as no paper.
  withPaper(settings: Plain, paper: PaperRecord): Plain {
    const out = cloneSettings(asRecord(settings));
    deletePath(out, "page.size");
    deletePath(out, "page.orientation");
    if (JSON.stringify(paper) !== JSON.stringify(factoryPaper())) {
      for (const [key, value] of Object.entries(settingsOfPaper(paper))) setPath(out, `page.${key}`, value);
    }
    return out;
  }

  /// Sets a page setting of the document; null writes the user's default, the factory value removes it.
  /// False, and nothing changed, when the margins would leave no text width.
  setPageSetting(key: string, value: unknown): boolean {
    const next = value ?? this.defaultOf(key);
    return this.#setPage(withChange(this.ownSettings, key, next, factoryOf(key)));
  }

  /// Makes the current value of a layout key the user's default.
  redefineLayoutDefault(key: string): void {
    const value = this.layoutValue(key);
    if (key.startsWith("page.")) this.setDocumentDefault(key, value);
    else if (key.startsWith("editor.")) {
      this.setEditorDefault(key.slice(7), value);
      this.setEditor(key.slice(7), value);
    }
  }

  /// Puts the user's default of a layout key back to the factory value.
  resetLayoutDefault(key: string): void {
    if (key.startsWith("page.")) this.setDocumentDefault(key, factoryOf(key));
    else if (key.startsWith("editor.")) this.setEditorDefault(key.slice(7), null);
  }

  /// Sets a page setting of the user's defaults; false, and nothing changed, when the margins would leave no text width.
  setDocumentDefault(key: string, value: unknown): boolean {
    const paper = this.defaultPaper;
    let isRefused = false;
    this.#changeUserDefaults((record) => {
      let next: Plain;
      if (key === "page.size") next = this.withPaper(record, paperOf({ size: value as string, orientation: paperOrientation(paper) }));
      else if (key === "page.orientation") next = this.withPaper(record, paperOf({ size: paperKey(paper), orientation: value as string }));
      else next = withChange(record, key, value, factoryOf(key));
      isRefused = !hasTextWidth(next);
      return isRefused ? record : next;
    });
    return !isRefused;
  }

  /// Edits the running header or footer rows of the document.
  editRunning(action: RunningAction, edit: RunningEdit): void {
    this.setDocumentSettings(editRunning(this.ownSettings, action, edit));
  }
}

/// The settings store of this window, reading and writing the page's local storage.
export const settingsStore = defineStore("settings", () => new SettingsStore(pageStored));
