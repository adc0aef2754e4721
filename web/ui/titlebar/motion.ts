// The interface's motion: eased script animations, fades that several animations share on one
// element, the page fade, and folding panels and list items open and closed by height.

/// The interface transition.
export const transition = Object.freeze({ duration: 275, easing: "ease" });

/// The motion properties' fall-backs when an element has none.
export const motionDefaults = Object.freeze({
  "--motion--fold--duration": "0.2s",
  "--motion--fold--easing": "cubic-bezier(0.2, 0, 0, 1)",
  "--motion--fade-in--duration": "0.2s",
  "--motion--fade-in--delay": "0.02s",
  "--motion--fade-out--duration": "0.1s",
  "--motion--fade-out--easing": "cubic-bezier(0.4, 0, 1, 1)",
});

/// The motion properties on the document root, with the hover colours' timing beside them.
export const rootMotion = Object.freeze({
  ...motionDefaults,
  "--motion--hover--duration": "0.15s",
  "--motion--hover--easing": "ease",
});

/// The custom properties that fades animate: registered as numbers (not inherited, initially 1),
/// so the browser interpolates them instead of flipping at the end.
export const fadeProperties = ["--animate--fade", "--fold--item-fade"] as const;

/// Registers the fade properties and sets the root motion properties, once per page.
export function startMotion(root: HTMLElement = document.documentElement): void {
  for (const [name, value] of Object.entries(rootMotion)) if (!root.style.getPropertyValue(name)) root.style.setProperty(name, value);
  if (typeof CSS === "undefined" || typeof CSS.registerProperty !== "function") return;
  for (const name of fadeProperties) {
    try {
      CSS.registerProperty({ name, syntax: "<number>", inherits: false, initialValue: "1" });
    } catch {
      // Registered already: a page registers each name once, and a second start finds it there.
    }
  }
}

/// A duration text in milliseconds: "ms" is milliseconds, anything else seconds.
export function durationOf(text: string): number {
  const value = parseFloat(text);
  if (!Number.isFinite(value)) return 0;
  return text.trim().endsWith("ms") ? value : value * 1000;
}

const named: Record<string, string> = {
  ease: "cubic-bezier(0.25, 0.1, 0.25, 1)",
  linear: "cubic-bezier(0, 0, 1, 1)",
  "ease-in": "cubic-bezier(0.42, 0, 1, 1)",
  "ease-out": "cubic-bezier(0, 0, 0.58, 1)",
  "ease-in-out": "cubic-bezier(0.42, 0, 0.58, 1)",
};
const curves = new Map<string, (p: number) => number>();

/// The easing curve of a cubic-bezier text (or a named easing), solved by bisection; cached by its text.
export function curveOf(easing: string): (p: number) => number {
  let curve = curves.get(easing);
  if (curve) return curve;
  const numbers = (named[easing.trim()] ?? easing).match(/-?\d*\.?\d+(?:e-?\d+)?/g)?.map(Number) ?? [];
  const [x1, y1, x2, y2] = numbers.length >= 4 ? numbers : [0, 0, 1, 1];
  const bezier = (a: number, b: number, s: number) => 3 * a * s * (1 - s) ** 2 + 3 * b * s * s * (1 - s) + s ** 3;
  curve = (p: number) => {
    let low = 0;
    let high = 1;
    for (let i = 0; i < 24; i++) {
      const middle = (low + high) / 2;
      if (bezier(x1, x2, middle) < p) low = middle;
      else high = middle;
    }
    return bezier(y1, y2, (low + high) / 2);
  };
  curves.set(easing, curve);
  return curve;
}

/// A folding element's geometry.
export type FoldGeometry = { height: number; marginTop: number; marginBottom: number };

/// The fold keyframes between two geometries: 120 steps a second, each length snapped to device
/// pixels relative to its end value (all but the first).
export function foldKeyframes(from: FoldGeometry, to: FoldGeometry, duration: number, easing: string, ratio: number): Keyframe[] {
  const steps = Math.ceil(duration / (1000 / 120));
  const curve = curveOf(easing);
  const frames: Keyframe[] = [];
  for (let i = 0; i <= steps; i++) {
    const eased = curve(i / steps);
    const length = (key: keyof FoldGeometry) => {
      const value = from[key] + (to[key] - from[key]) * eased;
      return i === 0 ? value : to[key] + Math.round((value - to[key]) * ratio) / ratio;
    };
    frames.push({
      offset: i / steps,
      easing: "step-end",
      height: `${length("height")}px`,
      marginTop: `${length("marginTop")}px`,
      marginBottom: `${length("marginBottom")}px`,
    });
  }
  return frames;
}

/// Starts a script animation; an easing of a two-keyframe animation goes onto its first keyframe.
export function animate(element: Element, keyframes: Keyframe[], options: KeyframeAnimationOptions): Animation {
  if (options.easing && keyframes.length === 2 && keyframes[0].easing === undefined) {
    const { easing, ...rest } = options;
    return element.animate([{ ...keyframes[0], easing }, keyframes[1]], rest);
  }
  return element.animate(keyframes, options);
}

type Fading = { count: number; opacity: string };
const fading = new WeakMap<Element, Fading>();

/// Fades an element by keyframes of `--animate--fade`; the element's own inline opacity comes back
/// when the last of its fades ends.
export function fadeBy(element: HTMLElement, frames: [number, number][], options: KeyframeAnimationOptions): Animation {
  let state = fading.get(element);
  if (!state) {
    state = { count: 0, opacity: element.style.opacity };
    fading.set(element, state);
    element.style.opacity = "var(--animate--fade)";
  }
  state.count++;
  const animation = animate(
    element,
    frames.map(([offset, value]) => ({ offset, "--animate--fade": String(value) }) as Keyframe),
    options,
  );
  const isKept = options.fill === "forwards" || options.fill === "both";
  let isEnded = false;
  const end = () => {
    if (isEnded) return;
    isEnded = true;
    const now = fading.get(element);
    if (!now || --now.count > 0) return;
    fading.delete(element);
    element.style.opacity = now.opacity;
  };
  if (isKept) animation.addEventListener("cancel", end);
  else {
    animation.addEventListener("finish", end);
    animation.addEventListener("cancel", end);
  }
  return animation;
}

/// Fades an element from one opacity to another.
export function fade(element: HTMLElement, from: number, to: number, options: KeyframeAnimationOptions): Animation {
  return fadeBy(
    element,
    [
      [0, from],
      [1, to],
    ],
    options,
  );
}

let pageFade: Animation | null = null;

/// Fades the page to an opacity; a fade back in lets the page's own style apply once finished.
export function fadePage(page: HTMLElement, opacity: number, duration: number): Animation {
  pageFade?.cancel();
  const from = Number(getComputedStyle(page).opacity);
  const animation = page.animate([{ opacity: from }, { opacity }], { duration, easing: "ease", fill: "forwards" });
  if (opacity !== 0) animation.addEventListener("finish", () => animation.cancel());
  pageFade = animation;
  return animation;
}

/// The motion tokens in effect on an element, in milliseconds and easing texts.
export function motionOf(element: Element) {
  const style = getComputedStyle(element);
  const read = (name: keyof typeof motionDefaults) => style.getPropertyValue(name).trim() || motionDefaults[name];
  return {
    foldDuration: durationOf(read("--motion--fold--duration")),
    foldEasing: read("--motion--fold--easing"),
    fadeInDuration: durationOf(read("--motion--fade-in--duration")),
    fadeInDelay: durationOf(read("--motion--fade-in--delay")),
    fadeOutDuration: durationOf(read("--motion--fade-out--duration")),
    fadeOutEasing: read("--motion--fade-out--easing"),
  };
}

// A fold restarts only the animations folds started: a transition's own timer on the same
// element must run out, or what waits on it (a row's removal) never comes.
const folding = new WeakSet<Animation>();
const cancelFolds = (elements: Element[]) => {
  for (const each of elements) for (const animation of each.getAnimations()) if (folding.has(animation)) animation.cancel();
};

const foldStyles = ["position", "top", "left", "right", "width", "margin", "transition", "pointer-events", "height"];

function clearFoldStyles(element: HTMLElement): void {
  for (const name of foldStyles) element.style.removeProperty(name);
  element.style.removeProperty("--fold--item-fade");
}

/// Takes an element out of the flow where it stands (a place in its offset parent), so that what
/// follows closes up while it goes.
export function takeOut(element: HTMLElement, place: { top: number; left: number; width: number }): void {
  Object.assign(element.style, {
    position: "absolute",
    top: `${place.top}px`,
    left: `${place.left}px`,
    width: `${place.width}px`,
    margin: "0",
    transition: "none",
    pointerEvents: "none",
  });
}

/// Opens or closes an element by height, fading its children; `done` runs once all has finished.
export function fold(element: HTMLElement, isOpen: boolean, done: () => void = () => undefined, rect: DOMRect | null = null): void {
  const motion = motionOf(element);
  const style = getComputedStyle(element);
  const children = [...element.children] as HTMLElement[];
  const first = children[0];
  const wasRunning = children.some((child) => child.getAnimations().some((a) => folding.has(a) && a.playState === "running"));
  const startFade =
    wasRunning && first
      ? Number(getComputedStyle(first).getPropertyValue("--fold--item-fade") || getComputedStyle(first).opacity)
      : isOpen
        ? 0
        : 1;
  const height = element.getBoundingClientRect().height;
  const marginTop = parseFloat(style.marginTop) || 0;
  cancelFolds([element, ...children]);
  clearFoldStyles(element);
  for (const child of children) clearFoldStyles(child);

  const ratio = typeof devicePixelRatio === "number" ? devicePixelRatio : 1;
  const parent = element.parentElement;
  const gap = parent ? parseFloat(getComputedStyle(parent).rowGap) || 0 : 0;
  const earlier: Element[] = [];
  for (let node = element.previousElementSibling; node; node = node.previousElementSibling) earlier.push(node);
  const later: Element[] = [];
  for (let node = element.nextElementSibling; node; node = node.nextElementSibling) later.push(node);
  const allLeaving = earlier.every((node) => node.classList.contains("leaving"));
  const closed: FoldGeometry = {
    height: 0,
    marginTop: allLeaving ? 0 : -gap,
    marginBottom: allLeaving && later.some((node) => !node.classList.contains("leaving")) ? -gap : 0,
  };
  const open: FoldGeometry = { height, marginTop, marginBottom: parseFloat(style.marginBottom) || 0 };

  const isTakenOut = !isOpen && (marginTop < 0 || rect !== null);
  const waits: Promise<unknown>[] = [];
  if (isTakenOut) {
    if (rect) takeOut(element, rect);
    else Object.assign(element.style, { position: "absolute", top: "0", left: "0", right: "0", margin: "0", transition: "none" });
    waits.push(new Promise((resolve) => setTimeout(resolve, motion.foldDuration)));
  } else {
    element.classList.add("folding");
    if (isOpen) element.style.height = "0px";
    const frames = isOpen
      ? foldKeyframes(closed, open, motion.foldDuration, motion.foldEasing, ratio)
      : foldKeyframes(open, closed, motion.foldDuration, motion.foldEasing, ratio);
    const animation = element.animate(frames, { duration: motion.foldDuration, fill: isOpen ? "forwards" : "both" });
    folding.add(animation);
    waits.push(animation.finished.catch(() => undefined));
  }
  for (const child of children) {
    const options: KeyframeAnimationOptions = isOpen
      ? { duration: motion.fadeInDuration, delay: motion.fadeInDelay, easing: motion.foldEasing, fill: "both" }
      : { duration: motion.fadeOutDuration, easing: motion.fadeOutEasing, fill: "both" };
    const animation = animate(
      child,
      [{ "--fold--item-fade": String(startFade) } as Keyframe, { "--fold--item-fade": isOpen ? "1" : "0" } as Keyframe],
      options,
    );
    folding.add(animation);
    waits.push(animation.finished.catch(() => undefined));
  }
  void Promise.all(waits).then(() => {
    element.classList.remove("folding");
    if (isOpen) {
      clearFoldStyles(element);
      cancelFolds([element, ...children]);
    }
    done();
  });
}
