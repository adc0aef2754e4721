import { commandMembers, eventMembers, type CommandMember, type EventMember } from "./app";
import { browserFileMembers, type FilePage } from "./browserFiles";
import type { Platform, Unlisten } from "./types";

/// What the browser platform uses of the page; injected so that it can be tested.
export interface BrowserEnvironment extends FilePage {
  navigator?: { languages?: readonly string[]; pdfViewerEnabled?: boolean };
  location?: { search: string };
  document?: { title: string } & FilePage["document"];
  open?: (address: string, target: string, features: string) => unknown;
  print?: () => void;
}

// What a browser answers where the program would send a command; unlisted members do nothing.
function browserAnswers(page: BrowserEnvironment): Partial<Record<CommandMember, (...values: never[]) => unknown>> {
  return {
    systemLanguages: () => [...(page.navigator?.languages ?? [])],
    openWebsite: (address: string) => void page.open?.(address, "_blank", "noopener,noreferrer"),
    newVersion: () => null,
    checkUpdate: () => "latest",
    canUpdate: () => false,
    updateProgress: () => null,
    recentFiles: () => null,
    fileModified: () => null,
    printPage: () => page.print?.(),
    listFonts: () => [],
    systemFontName: () => null,
    fontWeights: () => [],
    screenDensity: () => null,
    shotPart: () => null,
    shotCursor: () => null,
  };
}

const nothing: Unlisten = () => undefined;
const subscribed = async (): Promise<Unlisten> => nothing;

/// The facade in an ordinary browser tab: no paths, no native services, no events.
export function createBrowserPlatform(page: BrowserEnvironment): Platform {
  const answers = browserAnswers(page);
  const commands = Object.fromEntries(
    commandMembers.map(([member]) => {
      const answer = answers[member] as ((...values: unknown[]) => unknown) | undefined;
      return [member, async (...values: unknown[]) => answer?.(...values)];
    }),
  ) as unknown as Pick<Platform, CommandMember>;
  const events = Object.fromEntries(eventMembers.map(([member]) => [member, subscribed])) as unknown as Pick<Platform, EventMember>;

  return {
    isApp: false,
    hasWindows: false,
    canPlaceWindow: true,
    hasOverlayTitleBar: new URLSearchParams(page.location?.search ?? "").has("overlay-title-bar"),
    printsPdf: page.navigator?.pdfViewerEnabled === true,
    shot: null,
    ...commands,
    ...events,
    ready: async () => undefined,
    setTitle: async (title) => {
      if (page.document) page.document.title = title;
    },
    close: async () => undefined,
    setTheme: async () => undefined,
    setBackground: async () => undefined,
    setTitleBar: async () => undefined,
    onCorners: subscribed,
    onAccent: subscribed,
    onFullscreen: async (handler) => {
      handler(false);
      return nothing;
    },
    onScreenChange: subscribed,
    onCloseRequested: subscribed,
    onFileOpen: subscribed,
    onFileDrop: subscribed,
    shrinkWindow: async () => null,
    resetNoteWindow: async () => null,
    restoreWindow: async () => null,
    ...browserFileMembers(page),
  };
}
