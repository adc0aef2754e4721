// The shadows of block pictures in the formatted view: an opaque picture casts the box shadow of
// the style sheet, a picture with transparent pixels the shadow of its own shape, drawn on a
// canvas behind it and redrawn when its shown size changes.
import { boxShadow, isTransparent, opacityCss, shadowPreset, shadowRoom, shapeShadow } from "../../write/shadows/shadows";

type Size = { width: number; height: number };

interface ShadowState {
  word: string;
  /// Whether the picture has transparent pixels; null until tested.
  isShape: boolean | null;
  /// The picture decoded afresh, for drawing its shape.
  image: HTMLImageElement | null;
  source: string;
  drawn: Size | null;
  timer: ReturnType<typeof setTimeout> | null;
  observer: ResizeObserver | null;
  token: number;
}

const states = new WeakMap<HTMLElement, ShadowState>();

/// How long a picture's size must rest before its shape shadow is drawn again, in ms.
export const redrawDelay = 120;

const pictureOf = (root: HTMLElement) => root.querySelector<HTMLImageElement>(".cm-image-picture > img");
const sourceOf = (img: HTMLImageElement) => img.currentSrc || img.src;

function decoded(source: string): Promise<HTMLImageElement> {
  const image = new Image();
  image.decoding = "async";
  image.src = source;
  return image.decode().then(() => image);
}

/// Shows the shadow a word names on a block picture's root; nothing happens before the picture
/// has loaded, or for a word that names no shadow on a picture that never had one.
export function showShadow(root: HTMLElement, word: string): void {
  const img = pictureOf(root);
  if (!img || !img.complete || !(img.naturalWidth > 0)) return;
  let state = states.get(root);
  if (!shadowPreset(word) && !state) return;
  state ??= { word, isShape: null, image: null, source: "", drawn: null, timer: null, observer: null, token: 0 };
  states.set(root, state);
  state.word = word;
  state.drawn = null;
  void redraw(root, state, img);
}

async function redraw(root: HTMLElement, state: ShadowState, img: HTMLImageElement): Promise<void> {
  const preset = shadowPreset(state.word);
  const source = sourceOf(img);
  if (preset && (state.isShape === null || state.source !== source)) {
    const token = ++state.token;
    let image: HTMLImageElement | null = null;
    // Only the page's own pictures can be read back; any other counts as opaque.
    if (/^(?:blob|data):/i.test(source)) image = await decoded(source).catch(() => null);
    if (token !== state.token || sourceOf(img) !== source || states.get(root) !== state) return;
    state.image = image;
    state.source = source;
    state.isShape = image !== null && isTransparent(image);
    state.drawn = null;
  }
  const isShape = preset !== null && state.isShape === true;
  root.style.setProperty("--image--shadow", boxShadow(state.word, true));
  root.classList.toggle("cm-image-opaque", preset !== null && !isShape);
  observe(root, state, img, isShape);
  draw(root, state, img);
}

function observe(root: HTMLElement, state: ShadowState, img: HTMLImageElement, isOn: boolean): void {
  if (isOn === (state.observer !== null)) return;
  if (!isOn) {
    state.observer?.disconnect();
    state.observer = null;
    return;
  }
  if (typeof ResizeObserver === "undefined") return;
  state.observer = new ResizeObserver(() => {
    if (state.timer !== null) clearTimeout(state.timer);
    state.timer = setTimeout(() => {
      state.timer = null;
      draw(root, state, img);
    }, redrawDelay);
  });
  state.observer.observe(img);
}

function draw(root: HTMLElement, state: ShadowState, img: HTMLImageElement): void {
  const preset = shadowPreset(state.word);
  const old = root.querySelector(".cm-image-shadow");
  if (!preset || !state.isShape || !state.image) {
    old?.remove();
    state.drawn = null;
    return;
  }
  // The layout size, which the page view's scaling leaves alone.
  const size = { width: img.offsetWidth, height: img.offsetHeight };
  if (size.width === 0 || size.height === 0) return;
  if (old && state.drawn && state.drawn.width === size.width && state.drawn.height === size.height) return;
  const room = Math.ceil((shadowRoom(preset) * 4) / 3);
  const canvas = shapeShadow(state.image, { blur: (preset.blur * 4) / 3, ...size, room }) as HTMLCanvasElement | null;
  if (!canvas) return;
  canvas.className = "cm-image-shadow";
  canvas.setAttribute("aria-hidden", "true");
  canvas.style.cssText = `--room: ${room}px; --y: ${preset.y}pt; --opacity: ${opacityCss(preset)}`;
  if (old) old.replaceWith(canvas);
  else img.before(canvas);
  state.drawn = size;
}

/// Forgets a picture's shadow: its timer, its state and the observation of its size.
export function forgetShadow(root: HTMLElement): void {
  const state = states.get(root);
  if (!state) return;
  if (state.timer !== null) clearTimeout(state.timer);
  state.observer?.disconnect();
  states.delete(root);
}
