// The about card and the open-source notices it opens in the document reader.
import platform from "../../platform";
import { shownBuild } from "../../settings/scene";
import { say } from "../../words";
import { dialogs, readDocument, showDialog } from "../dialogs.svelte";
import icon from "./icon.png";

/// Who publishes the program, as the build gives it.
export const publisher = "Lumisoria (the Lumisoria authors)";

/// The publisher's name in lines, broken before each " (".
export function publisherLines(name: string): string[] {
  return name.split(/ (?=\()/);
}

/// The open-source notices of this platform, loaded the first time they are read.
export async function loadNotices(): Promise<string> {
  return (await import("./linux")).default;
}

async function openNotices(): Promise<void> {
  const plain = await loadNotices();
  await readDocument({
    title: say("terms.reader.openSource"),
    plain,
    buttons: [
      { label: say("terms.reader.close"), press: () => dialogs.closeOfKind("about") },
      { label: say("about.back"), press: () => undefined, isCancel: true },
    ],
  });
}

/// Shows the about card unless it is already open.
export function showAbout(): void {
  if (dialogs.current?.request.kind === "about") return;
  void showDialog({
    title: say("menu.app"),
    kind: "about",
    buttons: {},
    closesOutside: true,
    about: {
      icon,
      version: shownBuild(platform.shot).version,
      publisher: publisherLines(publisher),
      openSource: { label: say("terms.reader.openSource"), press: () => void openNotices() },
      close: say("terms.reader.close"),
    },
  });
}
