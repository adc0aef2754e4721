// The widgets that show pictures in the formatted view: a block picture with its caption and
// resize handles, an inline picture, and the missing-picture stand-in.
import { StateEffect } from "@codemirror/state";
import { WidgetType, type EditorView } from "@codemirror/view";
import type { ImageUrlResolver } from "../core/facets";
import { startResize } from "./resize";
import { forgetShadow, showShadow } from "./shadows";
import { inkTest, inkUrl, maybeInk } from "./ink";

// Natural sizes of pictures already loaded, so a widget drawn again does not jump.
const naturalSizes = new Map<string, { width: number; height: number }>();

/// The size a picture showed in, once it has loaded, or null.
export const knownPictureSize = (path: string) => naturalSizes.get(path) ?? null;

/// Sent when a picture's size first becomes known (its path), for what is measured with it.
export const pictureSized = StateEffect.define<string>();

// The stand-in, with the reason a picture is not shown when there is one.
function missing(text: string, reason: string | null): HTMLElement {
  const span = document.createElement("span");
  span.className = "cm-image-missing";
  span.dataset.text = text;
  if (reason) span.dataset.reason = reason;
  return span;
}

// A refusal's message is the reason shown; other failures show the stand-in alone.
const reasonOf = (failure: unknown) => (failure instanceof Error && failure.message !== "" ? failure.message : null);

function load(
  view: EditorView,
  img: HTMLImageElement,
  path: string,
  resolve: ImageUrlResolver,
  onLost: (reason: string | null) => void,
  onLoad: () => void,
  onUrl: (url: string) => void = () => undefined,
): void {
  let url: ReturnType<ImageUrlResolver>;
  try {
    url = resolve(path);
  } catch (failure) {
    onLost(reasonOf(failure));
    return;
  }
  img.addEventListener("error", () => onLost(null), { once: true });
  img.addEventListener(
    "load",
    () => {
      const known = naturalSizes.get(path);
      const size = { width: img.naturalWidth, height: img.naturalHeight };
      if (size.width > 0) naturalSizes.set(path, size);
      onLoad();
      const isNew = size.width > 0 && (known?.width !== size.width || known.height !== size.height);
      if (isNew && view.dom.isConnected) view.dispatch({ effects: pictureSized.of(path) });
    },
    { once: true },
  );
  if (url === null) {
    onLost(null);
    return;
  }
  const show = (resolved: string) => {
    img.src = resolved;
    onUrl(resolved);
  };
  if (typeof url === "string") show(url);
  else
    url.then(
      (resolved) => (resolved ? show(resolved) : onLost(null)),
      (failure) => onLost(reasonOf(failure)),
    );
}

// Marks a picture as ink once its SVG passes the test: the style sheet then paints it in the
// text colour through its own shape.
function markInk(root: HTMLElement, path: string, url: string, onInk: () => void): void {
  if (!maybeInk(path, url)) return;
  void inkTest(url).then((isInk) => {
    if (!isInk) return;
    root.classList.add("cm-ink");
    root.style.setProperty("--ink", inkUrl(url));
    onInk();
  });
}

// The shadow word a block picture's element shows now, which a later widget may have changed
// before the picture loaded.
const shadowWords = new WeakMap<HTMLElement, string>();

// Two block pictures that show the same, whatever their shadows.
const sameBlockPicture = (a: BlockPictureWidget, b: BlockPictureWidget) =>
  a.path === b.path && a.alt === b.alt && a.title === b.title && a.version === b.version && a.width === b.width;

/// A picture alone on its line.
export class BlockPictureWidget extends WidgetType {
  constructor(
    readonly path: string,
    readonly alt: string,
    readonly title: string,
    readonly version: number,
    readonly width: number | null,
    readonly resolve: ImageUrlResolver,
    /// The shadow word of the picture's look.
    readonly shadow: string = "none",
  ) {
    super();
  }
  override eq(other: BlockPictureWidget): boolean {
    return sameBlockPicture(this, other) && other.shadow === this.shadow;
  }
  override updateDOM(dom: HTMLElement, _view: EditorView, from: WidgetType | null): boolean {
    // Only the shadow changed: the element stays and its shadow is drawn anew.
    if (!(from instanceof BlockPictureWidget) || !sameBlockPicture(this, from)) return false;
    shadowWords.set(dom, this.shadow);
    showShadow(dom, this.shadow);
    return true;
  }
  override destroy(dom: HTMLElement): void {
    forgetShadow(dom);
  }
  override get estimatedHeight(): number {
    return 200;
  }
  override toDOM(view: EditorView): HTMLElement {
    const root = document.createElement("span");
    root.className = "cm-image";
    const picture = document.createElement("span");
    picture.className = "cm-image-picture";
    const img = document.createElement("img");
    img.alt = this.alt;
    img.draggable = false;
    // Pictures decode off the main thread, so a text with many of them stays responsive.
    img.decoding = "async";
    if (this.width !== null) img.style.width = `${this.width}pt`;
    const known = naturalSizes.get(this.path);
    const setSize = (size: { width: number; height: number }) => {
      root.style.setProperty("--image-natural", `${size.width}px`);
      root.style.setProperty("--image-ratio", String(size.width / size.height));
      img.style.aspectRatio = `${size.width} / ${size.height}`;
    };
    if (known) setSize(known);
    picture.append(img);
    for (const side of ["left", "right"]) {
      const handle = document.createElement("span");
      handle.className = `cm-image-handle cm-image-handle-${side}`;
      handle.addEventListener("pointerdown", (event) => startResize(view, handle, event));
      picture.append(handle);
    }
    root.append(picture);
    if (this.title) {
      const caption = document.createElement("span");
      caption.className = "cm-image-caption";
      caption.textContent = this.title;
      root.append(caption);
      root.classList.add("cm-image-captioned");
    }
    load(
      view,
      img,
      this.path,
      this.resolve,
      (reason) => {
        root.classList.add("cm-image-lost");
        picture.replaceWith(missing(this.alt || this.path, reason));
        view.requestMeasure();
      },
      () => {
        if (img.naturalWidth > 0) setSize({ width: img.naturalWidth, height: img.naturalHeight });
        showShadow(root, shadowWords.get(root) ?? this.shadow);
        view.requestMeasure();
      },
      (url) =>
        markInk(root, this.path, url, () => {
          const ink = document.createElement("span");
          ink.className = "cm-image-ink";
          img.after(ink);
        }),
    );
    return root;
  }
  override ignoreEvent(event: Event): boolean {
    // The handles' pointer events belong to the widget; everything else goes to the editor.
    return event.target instanceof HTMLElement && event.target.classList.contains("cm-image-handle");
  }
}

/// A picture among text, or alone in a table cell.
export class InlinePictureWidget extends WidgetType {
  constructor(
    readonly path: string,
    readonly alt: string,
    readonly title: string,
    readonly version: number,
    readonly isCell: boolean,
    readonly resolve: ImageUrlResolver,
  ) {
    super();
  }
  override eq(other: InlinePictureWidget): boolean {
    return (
      other.path === this.path &&
      other.alt === this.alt &&
      other.title === this.title &&
      other.version === this.version &&
      other.isCell === this.isCell
    );
  }
  override toDOM(view: EditorView): HTMLElement {
    const root = document.createElement("span");
    root.className = this.isCell ? "cm-inline-image cm-cell-image" : "cm-inline-image";
    if (this.title) root.title = this.title;
    const img = document.createElement("img");
    img.alt = this.alt;
    img.draggable = false;
    img.decoding = "async";
    root.append(img);
    load(
      view,
      img,
      this.path,
      this.resolve,
      (reason) => {
        img.replaceWith(missing(this.alt || this.path, reason));
        view.requestMeasure();
      },
      () => {
        if (this.isCell && img.naturalWidth > 0) root.style.setProperty("--image-natural", `${img.naturalWidth}px`);
        view.requestMeasure();
      },
      (url) => markInk(root, this.path, url, () => undefined),
    );
    return root;
  }
  override ignoreEvent(): boolean {
    return false;
  }
}
