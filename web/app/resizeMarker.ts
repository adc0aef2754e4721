import type { Stop } from "./services";

/// How long after the last resize the window counts as resized.
export const resizeQuiet = 300;

/// The class the root element carries while the window is being resized.
export const resizingClass = "is-window-resizing";

// A rule for a class that no element has: changing it makes the web view recompute styles.
const restyleRule = ".window-was-resized-restyle {}";

/// What the marker touches: the window's resize events, the root element and a style element.
export interface ResizeMarkerPage {
  events: Pick<Window, "addEventListener" | "removeEventListener">;
  root: { classList: { add(name: string): void; remove(name: string): void } };
  style: { textContent: string | null; remove?(): void };
}

/// Marks the root element while the window is resized, and forces one style pass after.
export function startResizeMarker(page: ResizeMarkerPage): Stop {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const settle = () => {
    timer = undefined;
    page.root.classList.remove(resizingClass);
    page.style.textContent = page.style.textContent ? "" : restyleRule;
  };
  const onResize = () => {
    page.root.classList.add(resizingClass);
    clearTimeout(timer);
    timer = setTimeout(settle, resizeQuiet);
  };
  page.events.addEventListener("resize", onResize);
  return () => {
    page.events.removeEventListener("resize", onResize);
    clearTimeout(timer);
    page.root.classList.remove(resizingClass);
    page.style.remove?.();
  };
}

/// Starts the marker on this page's window and root element.
export function startPageResizeMarker(): Stop {
  const style = document.createElement("style");
  document.head.append(style);
  return startResizeMarker({ events: window, root: document.documentElement, style });
}
