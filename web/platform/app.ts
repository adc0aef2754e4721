import { channelsOf } from "./colour";
import type { Shell } from "./shell";
import type { Platform, Scene } from "./types";
import { windowMembers } from "./appWindow";
import { fileDialogMembers } from "./fileDialogs";
import { fileMembers } from "./files";
import type { PrintPage } from "./printFrame";
import { DialogSlot, questionMembers, type ShowQuestion } from "./questions";

/// The members that send one command each: member, command, argument keys in order, and
/// whether a screenshot window skips it (it must change nothing that other windows share).
export const commandMembers = [
  ["systemLanguages", "system_languages", []],
  ["quit", "quit_app", []],
  ["openWebsite", "open_website", ["address"]],
  ["setShortcuts", "set_shortcuts", ["shortcuts"], true],
  ["holdShortcuts", "hold_shortcuts", ["held"], true],
  ["setLanguage", "set_language", ["language"], true],
  ["newVersion", "new_version", []],
  ["setUpdateCheck", "set_update_check", ["isOn"]],
  ["checkUpdate", "check_update", []],
  ["openReleases", "open_releases", ["language"]],
  ["canUpdate", "can_update", []],
  ["updateApp", "update_app", []],
  ["updateProgress", "update_progress", []],
  ["relaunchApp", "relaunch_app", []],
  ["newWindow", "open_window", []],
  ["recentFiles", "recent_files", []],
  ["fileModified", "file_modified", ["path"]],
  ["setRecent", "set_recent", ["files"], true],
  ["openPaths", "open_paths", ["paths"]],
  ["closeSpare", "close_spare", []],
  ["printPage", "print_page", ["job"]],
  ["listFonts", "list_fonts", []],
  ["systemFontName", "system_font", []],
  ["fontWeights", "font_weights", ["family"]],
  ["setViewItem", "set_view_item", ["id", "shown"], true],
  ["setNativeTitleHidden", "set_title_hidden", ["hidden"]],
  ["screenDensity", "screen_density", []],
  ["setDocument", "set_document", ["path", "untouched"]],
  ["watchImages", "watch_images", ["paths"]],
  ["shareSetting", "share_setting", ["key", "value"], true],
  ["takeScreenshot", "take_screenshot", ["crop", "error", "title", "titleBar", "marks"]],
  ["shotPart", "shot_part", ["crop", "scale"]],
  ["shotCursor", "shot_cursor", ["resize"]],
] as const satisfies readonly (readonly [keyof Platform, string, readonly string[], boolean?])[];

/// The members that subscribe to one event each.
export const eventMembers = [
  ["onMenu", "menu"],
  ["onNewVersion", "new-version"],
  ["onUpdateProgress", "update-progress"],
  ["onRecent", "recent"],
  ["onFileChanged", "file-changed"],
  ["onImagesChanged", "images-changed"],
  ["onSetting", "setting"],
] as const satisfies readonly (readonly [keyof Platform, string])[];

/// Names of the members that send one command.
export type CommandMember = (typeof commandMembers)[number][0];

/// Names of the members that subscribe to one event.
export type EventMember = (typeof eventMembers)[number][0];

/// What the app platform reads of the page apart from the shell.
export interface AppEnvironment extends PrintPage {
  navigator?: { pdfViewerEnabled?: boolean };
}

type Handler = (...values: never[]) => void;

/// The facade inside the program: every member goes through the shell.
export function createAppPlatform(shell: Shell, scene: Scene | null, environment: AppEnvironment = {}): Platform {
  const isShot = scene !== null;
  const skip = async (): Promise<void> => undefined;

  const commands = Object.fromEntries(
    commandMembers.map(([member, name, keys, skipped]) => [
      member,
      skipped && isShot
        ? skip
        : (...values: unknown[]) => shell.invoke(name, Object.fromEntries(keys.map((key, at) => [key, values[at] ?? null]))),
    ]),
  ) as unknown as Pick<Platform, CommandMember>;

  const events = Object.fromEntries(
    eventMembers.map(([member, event]) => [
      member,
      (handler: Handler) =>
        shell.listen(event, (payload) => {
          const call = handler as (...values: unknown[]) => void;
          // A shared setting arrives as [key, value] and is handed on as two arguments.
          if (event === "setting") call(...(Array.isArray(payload) ? payload : [undefined, undefined]));
          else call(payload);
        }),
    ]),
  ) as unknown as Pick<Platform, EventMember>;

  const files = fileMembers(shell);
  const nativeQuestion: ShowQuestion = ({ title, text, kind, buttons }) =>
    shell.invoke<string | null>("plugin:dialog|message", { title, message: text, kind, buttons });
  const questions = questionMembers(new DialogSlot(), nativeQuestion);

  return {
    isApp: true,
    hasWindows: true,
    canPlaceWindow: false,
    hasOverlayTitleBar: false,
    printsPdf: environment.navigator?.pdfViewerEnabled === true,
    shot: scene,
    ...commands,
    ...events,
    ready: () => shell.invoke("show_window"),
    setTitle: (title) => shell.window("set_title", { title }),
    close: () => shell.window("close"),
    setTheme: (theme) => (isShot ? skip() : shell.invoke("set_theme", { theme: theme === "auto" ? null : theme })),
    // Also in screenshot windows: the picture shows the window's own colour.
    setBackground: (colour) => shell.invoke("set_background", { ...channelsOf(colour) }),
    setTitleBar: (colour, fading) => (isShot ? skip() : shell.invoke("set_title_bar", { ...channelsOf(colour), fading })),
    ...windowMembers(shell, scene),
    ...files,
    ...questions,
    ...fileDialogMembers(shell, { ...files, askToReplaceFile: questions.askToReplaceFile }),
    // The program hands the PDF itself to the printer: what is printed is what the PDF export writes.
    printPdf: (bytes, title) => shell.invoke<void>("print_pdf", {}, { headers: { title: encodeURIComponent(title) }, body: bytes }),
    // The desktop's own copy already carries text and HTML here.
    writeClipboard: async () => undefined,
  };
}
