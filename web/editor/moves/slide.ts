// The slide and bump decorations of block moves: moved lines start drawn where they stood and
// glide into place; a block that cannot move bumps in its direction.
import { type EditorState, type Extension, StateEffect, StateField, type Range } from "@codemirror/state";
import { Decoration, type DecorationSet, EditorView, ViewPlugin, type ViewUpdate } from "@codemirror/view";
import type { Bump } from "./moves";

/// Where the spans of a finished move were drawn: each line range (after the move) and how far
/// above (negative) or below it stood, in pixels.
export interface SlideStart {
  spans: { first: number; last: number; shift: number }[];
  isDrop: boolean;
}

/// Starts a slide.
export const slideEffect = StateEffect.define<SlideStart>();
const slidePhase = StateEffect.define<"to" | "end">();
/// Starts a bump.
export const bumpEffect = StateEffect.define<Bump>();
const bumpEnd = StateEffect.define<number>();

const round = (value: number, places: number) => Math.round(value * 10 ** places) / 10 ** places;

function lineDecorations(state: EditorState, first: number, last: number, attributes: Record<string, string>): Range<Decoration>[] {
  const out: Range<Decoration>[] = [];
  for (let n = Math.max(1, first); n <= Math.min(last, state.doc.lines); n++) {
    out.push(Decoration.line({ attributes }).range(state.doc.line(n).from));
  }
  return out;
}

type Sliding = { start: SlideStart; phase: "from" | "to" } | null;

const slideState = StateField.define<Sliding>({
  create: () => null,
  update(value, tr) {
    for (const effect of tr.effects) {
      if (effect.is(slideEffect)) return { start: effect.value, phase: "from" };
      if (effect.is(slidePhase)) return effect.value === "end" || !value ? null : { ...value, phase: "to" };
    }
    // Any document change cancels a running slide.
    return tr.docChanged ? null : value;
  },
  provide: (field) =>
    EditorView.decorations.from(field, (sliding) => (view: EditorView) => {
      if (!sliding) return Decoration.none;
      const state = view.state;
      const ranges = sliding.start.spans.flatMap((span) => {
        const className = sliding.phase === "from" ? "cm-slide-from" : `cm-slide-to${sliding.start.isDrop ? " cm-slide-drop" : ""}`;
        const style = sliding.phase === "from" ? `transform: translateY(${round(span.shift, 3)}px)` : "";
        return span.shift === 0
          ? []
          : lineDecorations(state, span.first, span.last, style ? { class: className, style } : { class: className });
      });
      return Decoration.set(ranges, true);
    }),
});

type Bumping = { bump: Bump; phase: "a" | "b"; serial: number } | null;

/// The size (px) and duration (ms) of a bump.
export function bumpSize(bump: Pick<Bump, "kind" | "level">): { size: number; duration: number } {
  const size = bump.kind === "heading" ? Math.max(8 - bump.level, 4) : bump.kind === "listItem" ? 2 : 3;
  return { size, duration: Math.round(260 * Math.sqrt(size / 5)) };
}

const bumpState = StateField.define<Bumping>({
  create: () => null,
  update(value, tr) {
    for (const effect of tr.effects) {
      if (effect.is(bumpEffect)) {
        // Alternating phases restart the animation on consecutive bumps.
        return { bump: effect.value, phase: value?.phase === "a" ? "b" : "a", serial: (value?.serial ?? 0) + 1 };
      }
      if (effect.is(bumpEnd) && value && value.serial === effect.value) return null;
    }
    return tr.docChanged ? null : value;
  },
});

function bumpDecorations(view: EditorView, bumping: Bumping): DecorationSet {
  if (!bumping) return Decoration.none;
  const { bump, phase } = bumping;
  const { size, duration } = bumpSize(bump);
  let className = `cm-bump cm-bump--${bump.direction}-${phase}`;
  let style = `--bump: ${size}px; --bump-duration: ${duration}ms`;
  if (bump.kind === "tableRow") {
    const last = Math.max(bump.columns - 1, 0);
    const line = view.state.doc.line(Math.min(bump.first, view.state.doc.lines));
    const height = typeof view.lineBlockAt === "function" ? view.lineBlockAt(line.from).height : 0;
    className += ` cm-row-bump cm-dnd-columns cm-dnd-right-${last} cm-dnd-edge-${last}`;
    if (height > 0) {
      style += `; --dnd-row-h: ${round(height, 3)}px; --bump-scale: ${round((height + size) / height, 5)}; --bump-scale-back: ${round((height - 0.375 * size) / height, 5)}`;
    }
  }
  return Decoration.set(lineDecorations(view.state, bump.first, bump.last, { class: className, style }), true);
}

// Runs the timers of slides and bumps, and draws the bump decorations (which need measured rows).
const animationTimers = ViewPlugin.fromClass(
  class {
    decorations: DecorationSet = Decoration.none;
    timers: ReturnType<typeof setTimeout>[] = [];
    frame = 0;
    constructor(readonly view: EditorView) {}
    update(update: ViewUpdate) {
      for (const tr of update.transactions) {
        for (const effect of tr.effects) {
          if (effect.is(slideEffect)) this.slide();
          if (effect.is(bumpEffect)) this.bump();
        }
      }
      const bumping = update.state.field(bumpState);
      if (bumping !== update.startState.field(bumpState) || update.docChanged) this.decorations = bumpDecorations(update.view, bumping);
    }
    slide() {
      cancelAnimationFrame(this.frame);
      // Two frames: the lines are first drawn at their old place, then move with the transition.
      this.frame = requestAnimationFrame(() => {
        this.frame = requestAnimationFrame(() => {
          this.view.dispatch({ effects: slidePhase.of("to") });
          this.timers.push(setTimeout(() => this.view.dispatch({ effects: slidePhase.of("end") }), 200));
        });
      });
    }
    bump() {
      const bumping = this.view.state.field(bumpState);
      if (!bumping) return;
      const { duration } = bumpSize(bumping.bump);
      this.timers.push(setTimeout(() => this.view.dispatch({ effects: bumpEnd.of(bumping.serial) }), duration + 50));
    }
    destroy() {
      cancelAnimationFrame(this.frame);
      this.timers.forEach(clearTimeout);
    }
  },
  { decorations: (plugin) => plugin.decorations },
);

const theme = EditorView.baseTheme({
  "&": { "--move-duration": "150ms" },
  ".cm-slide-from": { transition: "none" },
  ".cm-slide-to": { transform: "none", transition: "transform var(--move-duration) ease-out" },
  ".cm-bump--up-a": { animation: "cm-bump-up-a var(--bump-duration) ease-out" },
  ".cm-bump--up-b": { animation: "cm-bump-up-b var(--bump-duration) ease-out" },
  ".cm-bump--down-a": { animation: "cm-bump-down-a var(--bump-duration) ease-out" },
  ".cm-bump--down-b": { animation: "cm-bump-down-b var(--bump-duration) ease-out" },
  "@keyframes cm-bump-up-a": { "40%": { transform: "translateY(calc(-1 * var(--bump)))" } },
  "@keyframes cm-bump-up-b": { "40%": { transform: "translateY(calc(-1 * var(--bump)))" } },
  "@keyframes cm-bump-down-a": { "40%": { transform: "translateY(var(--bump))" } },
  "@keyframes cm-bump-down-b": { "40%": { transform: "translateY(var(--bump))" } },
});

/// The slide and bump machinery of a view.
export function moveAnimations(): Extension {
  return [slideState, bumpState, animationTimers, theme];
}
