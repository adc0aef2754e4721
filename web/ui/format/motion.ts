// The format sidebar's fold motion: every row and group that comes or goes in one task moves
// together, so that a row replaced by another grows from the old one's height instead of the two
// folding past each other.
import { fade, fold, foldKeyframes, motionOf, takeOut } from "../titlebar/motion";

/// One child of a container: stable (null), opening (true) or closing (false), with its height.
export type Child = { isOpen: boolean | null; height: number };

/// How a changed child moves.
export type Move =
  | { kind: "fold" }
  | { kind: "morph"; from: number; isFaded: boolean }
  | { kind: "out"; isFaded: boolean }
  | { kind: "fade-out" }
  | { kind: "fade-in" };

/// The moves of a container's changed children (null for stable ones), in order. Groups that all
/// come and go fade; a run of closing and opening rows with nothing stable between pairs them in
/// order, each opening one growing from its closing partner's height.
export function planFolds(children: readonly Child[], isGroups: boolean): (Move | null)[] {
  const moves: (Move | null)[] = children.map((child) => (child.isOpen === null ? null : { kind: "fold" }));
  const isAllChanging = children.every((child) => child.isOpen !== null);
  if (isGroups) {
    const isBoth = children.some((child) => child.isOpen === true) && children.some((child) => child.isOpen === false);
    if (isAllChanging && isBoth) return children.map((child) => ({ kind: child.isOpen ? "fade-in" : "fade-out" }));
    return moves;
  }
  let run: number[] = [];
  const pair = () => {
    const closing = run.filter((at) => children[at].isOpen === false);
    const opening = run.filter((at) => children[at].isOpen === true);
    for (let i = 0; i < Math.min(closing.length, opening.length); i++) {
      const from = children[closing[i]].height;
      const isFaded = Math.abs(from - children[opening[i]].height) > 0.5;
      moves[closing[i]] = { kind: "out", isFaded };
      moves[opening[i]] = { kind: "morph", from, isFaded };
    }
    run = [];
  };
  children.forEach((child, at) => (child.isOpen === null ? pair() : run.push(at)));
  pair();
  return moves;
}

// Taken out where it stands; hidden at once when its successor takes its place unchanged.
function leave(element: HTMLElement, place: { top: number; left: number; width: number }, isHidden: boolean): void {
  takeOut(element, place);
  if (isHidden) element.style.visibility = "hidden";
}

/// The fold motions the format sidebar gives its rows and groups (`open`, `close`) and its group
/// labels (`openLabel`, `closeLabel`); each answers how long its element must stay.
export function createFoldMotion(isInstant: () => boolean) {
  let pending: { element: HTMLElement; isOpen: boolean; isGroup: boolean }[] = [];
  const fades = new WeakMap<HTMLElement, Animation>();

  function run(): void {
    const batch = pending;
    pending = [];
    const containers = new Map<HTMLElement, Map<HTMLElement, boolean>>();
    const groups = new Set<HTMLElement>();
    for (const { element, isOpen, isGroup } of batch) {
      const parent = element.parentElement;
      if (!parent || !element.isConnected) continue;
      if (!containers.has(parent)) containers.set(parent, new Map());
      containers.get(parent)!.set(element, isOpen);
      if (isGroup) groups.add(parent);
    }
    // Everything is measured before anything moves out of its place.
    const plans = [...containers].map(([parent, changed]) => {
      const elements = ([...parent.children] as HTMLElement[]).filter((child) => !child.classList.contains("fold-gone"));
      const children = elements.map((element) => ({
        isOpen: changed.get(element) ?? null,
        height: element.getBoundingClientRect().height,
      }));
      const places = elements.map((element) => ({ top: element.offsetTop, left: element.offsetLeft, width: element.offsetWidth }));
      return { elements, children, places, moves: planFolds(children, groups.has(parent)) };
    });
    for (const { elements, children, places, moves } of plans)
      moves.forEach((move, at) => {
        if (move) start(elements[at], move, places[at], children[at]);
      });
  }

  function start(element: HTMLElement, move: Move, place: { top: number; left: number; width: number }, { isOpen, height }: Child): void {
    const motion = motionOf(element);
    if (move.kind === "fold") return fold(element, isOpen === true);
    if (move.kind === "out" || move.kind === "fade-out") {
      element.classList.add("fold-gone");
      leave(element, place, move.kind === "out" && !move.isFaded);
      if (move.kind === "out" && !move.isFaded) return;
      fades.set(element, fade(element, 1, 0, { duration: motion.fadeOutDuration, easing: motion.fadeOutEasing, fill: "forwards" }));
      return;
    }
    if (move.kind === "fade-in") {
      fade(element, 0, 1, { duration: motion.fadeInDuration, delay: motion.fadeOutDuration, easing: motion.foldEasing, fill: "backwards" });
      return;
    }
    if (Math.abs(move.from - height) <= 0.5) return;
    const style = getComputedStyle(element);
    const margins = { marginTop: parseFloat(style.marginTop) || 0, marginBottom: parseFloat(style.marginBottom) || 0 };
    const ratio = typeof devicePixelRatio === "number" ? devicePixelRatio : 1;
    element.classList.add("folding");
    const frames = foldKeyframes({ height: move.from, ...margins }, { height, ...margins }, motion.foldDuration, motion.foldEasing, ratio);
    const growing = element.animate(frames, { duration: motion.foldDuration });
    void growing.finished.catch(() => undefined).then(() => element.classList.remove("folding"));
    if (move.isFaded)
      fade(element, 0, 1, { duration: motion.fadeInDuration, delay: motion.fadeInDelay, easing: motion.foldEasing, fill: "backwards" });
  }

  // An element called back while it leaves takes its place in the flow again.
  function comeBack(element: HTMLElement): void {
    if (!element.classList.contains("fold-gone")) return;
    element.classList.remove("fold-gone");
    for (const name of ["position", "top", "left", "width", "margin", "transition", "pointer-events", "visibility"])
      element.style.removeProperty(name);
    fades.get(element)?.cancel();
    fades.delete(element);
  }

  function take(element: HTMLElement, isOpen: boolean, isGroup: boolean): number {
    if (isOpen) comeBack(element);
    if (isInstant()) return 0;
    if (pending.length === 0) queueMicrotask(run);
    pending.push({ element, isOpen, isGroup });
    const motion = motionOf(element);
    // A closing element stays while it folds or fades; an opening one after it waits for the fade out.
    return isOpen
      ? motion.fadeOutDuration + Math.max(motion.foldDuration, motion.fadeInDuration)
      : Math.max(motion.foldDuration, motion.fadeOutDuration);
  }

  // A changed label: the old one fades out where it stood while the new one fades in over it.
  function label(element: HTMLElement, isOpen: boolean): number {
    if (isInstant()) return 0;
    const motion = motionOf(element);
    if (isOpen) {
      fade(element, 0, 1, { duration: motion.fadeInDuration, delay: motion.fadeInDelay, easing: motion.foldEasing, fill: "backwards" });
      return motion.fadeInDelay + motion.fadeInDuration;
    }
    takeOut(element, { top: element.offsetTop, left: element.offsetLeft, width: element.offsetWidth });
    fade(element, 1, 0, { duration: motion.fadeOutDuration, easing: motion.fadeOutEasing, fill: "forwards" });
    return motion.fadeOutDuration;
  }

  return {
    open: (element: HTMLElement) => take(element, true, false),
    close: (element: HTMLElement) => take(element, false, false),
    openGroup: (element: HTMLElement) => take(element, true, true),
    closeGroup: (element: HTMLElement) => take(element, false, true),
    openLabel: (element: HTMLElement) => label(element, true),
    closeLabel: (element: HTMLElement) => label(element, false),
  };
}
