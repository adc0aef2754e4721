import type { Platform, Scene } from "../platform/types";
import type { StartServices } from "./services";

/// The root element's part that the corner rule changes.
export interface CornerTarget {
  classList: { add(name: string): void };
  style: { setProperty(name: string, value: string): void };
}

const ignore = () => undefined;

/// What a screenshot window does with the document its scene names.
export async function openShotDocument(
  platform: Platform,
  services: StartServices,
  scene: Scene,
  path: unknown,
  isFirst: boolean,
): Promise<void> {
  const isMissing = path === null || path === undefined;
  if (scene.isEmpty === true || (isMissing && scene.toolbars !== undefined && scene.toolbars !== null)) {
    services.shoot();
    return;
  }
  if (typeof path !== "string") {
    const error = isMissing ? "No document" : "Not a document: " + JSON.stringify(path);
    await platform.takeScreenshot(null, error).catch(ignore);
    return;
  }
  if (await services.document.files.openGiven(path, isFirst)) services.shoot();
}

/// Connects each native event to the store that handles it.
function connect(platform: Platform, services: StartServices, root: CornerTarget): void {
  const { document, editor, pageView, settings, window } = services;
  const scene = platform.shot;
  // Nothing waits for the subscriptions; a refused one only means that event never comes.
  const quietly = (subscription: Promise<unknown>) => void subscription.catch(ignore);

  quietly(platform.onSetting((key, value) => editor.applySetting(key, value)));
  if (!scene) {
    // A failed request is reported, never taken for "no newer release".
    void platform.newVersion().then(
      (release) => settings.setNewRelease(release),
      (failure) => console.error("the newer release could not be read", failure),
    );
    quietly(platform.onNewVersion(({ release, isAsked }) => settings.setNewRelease(release, { isAsked })));
    settings.startUpdate();
    quietly(platform.onUpdateProgress((progress) => settings.setUpdateProgress(progress)));
  }
  quietly(
    platform.onFileDrop(
      (paths, position) => document.dropFiles(paths, position),
      (paths, position) => document.dragFiles(paths, position),
    ),
  );
  quietly(
    platform.onFileOpen(
      (path, isFirst) => {
        if (scene) void openShotDocument(platform, services, scene, path, isFirst);
        else if (typeof path === "string") void document.files.openGiven(path, isFirst);
      },
      (path) => void document.files.stoppedOpening(path),
    ),
  );
  quietly(platform.onFileChanged((path) => document.files.fileChanged(path)));
  quietly(platform.onImagesChanged((paths) => document.images.filesChanged(paths)));
  quietly(platform.onFullscreen((isFullscreen) => window.setFullscreen(isFullscreen)));
  quietly(
    platform.onCorners((radius) => {
      root.classList.add("round-corners");
      root.style.setProperty("--window--corners", `${radius}px`);
    }),
  );
  quietly(platform.onAccent((accent) => window.setSystemAccent(accent)));
  pageView.readScreen();
  quietly(platform.onScreenChange(() => pageView.readScreen()));
  quietly(platform.onCloseRequested(() => document.saving.release()));
}

/// Connects the native events once per page; later calls return false and do nothing.
export function nativeEventWiring(): (platform: Platform, services: StartServices, root: CornerTarget) => boolean {
  let isConnected = false;
  return (platform, services, root) => {
    if (isConnected) return false;
    isConnected = true;
    connect(platform, services, root);
    return true;
  };
}

/// Connects the native events of this page (once).
export const connectNativeEvents = nativeEventWiring();
