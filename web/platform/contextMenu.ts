// Places where the page's own context menu (spelling, copy and paste) stays available.
const editable = "input, textarea, [contenteditable]:not([contenteditable='false'])";

interface Closest {
  closest?: (selector: string) => unknown;
  parentElement?: Closest | null;
}

/// Whether a right click on a target, with the given selected text, keeps its menu.
export function keepsMenu(target: EventTarget | null, selected: string): boolean {
  if (selected !== "") return true;
  let element = target as Closest | null;
  // A click on bare text names the text node; its element decides.
  if (element && typeof element.closest !== "function") element = element.parentElement ?? null;
  return typeof element?.closest === "function" && element.closest(editable) !== null;
}

/// Suppresses the page's context menu outside editable places when no text is selected.
export function suppressContextMenu(page: Pick<Document, "addEventListener" | "removeEventListener" | "getSelection">): () => void {
  const onMenu = (event: Event) => {
    if (!keepsMenu(event.target, page.getSelection()?.toString() ?? "")) event.preventDefault();
  };
  page.addEventListener("contextmenu", onMenu);
  return () => page.removeEventListener("contextmenu", onMenu);
}
