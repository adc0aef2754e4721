// Block moves as editor commands: each move is one undo step tagged `move.block` carrying its
// slide record, animated by the slide and bump decorations. The outline and drag and drop apply
// their moves through `applyMove` too.
import { isolateHistory } from "@codemirror/commands";
import { EditorSelection, type EditorState, type Extension, StateEffect, type TransactionSpec } from "@codemirror/state";
import type { Command, EditorView } from "@codemirror/view";
import { provideShortcut } from "../commands/shortcuts";
import { userEvents } from "../core/tags";
import { blockMoveAt, isMove, type Bump, type Direction, type Move, type Slide } from "./moves";
import { bumpEffect, moveAnimations, slideEffect } from "./slide";

export {
  blockMoveAt,
  blocksMoveTo,
  isMove,
  sectionEnd,
  sectionRange,
  type Bump,
  type Direction,
  type Move,
  type Slide,
  type SlideSpan,
} from "./moves";
export { bumpEffect, slideEffect, type SlideStart } from "./slide";

/// The move of the block at a position (a heading with its section) as if the caret stood there:
/// how the outline moves a section it names.
export function blockMoveFrom(state: EditorState, pos: number, direction: Direction): Move | Bump | null {
  return blockMoveAt(state.update({ selection: EditorSelection.cursor(pos) }).state, direction);
}

/// The transaction of a move: one change, an undo step of its own, with the slide record.
export function moveTransaction(move: Move, userEvent: string = userEvents.moveBlock): TransactionSpec {
  return {
    changes: move.changes,
    selection: move.selection,
    effects: movedEffect.of(move.slide),
    annotations: isolateHistory.of("full"),
    userEvent,
    scrollIntoView: true,
  };
}

/// The slide record a move transaction carries.
export const movedEffect = StateEffect.define<Slide>();

// The top of a line in document coordinates, or null without a measured view.
function lineTop(view: EditorView, line: number): number | null {
  if (typeof view.lineBlockAt !== "function" || line < 1 || line > view.state.doc.lines) return null;
  return view.lineBlockAt(view.state.doc.line(line).from).top;
}

/// Applies a move in a view: measures where the two spans stand, dispatches the move and slides
/// them from their old place to the new one.
export function applyMove(
  view: EditorView,
  move: Move,
  userEvent: string = userEvents.moveBlock,
  extra: Partial<{ isDrop: boolean }> = {},
): void {
  slideThrough(view, move.slide, () => view.dispatch(moveTransaction(move, userEvent)), extra.isDrop);
}

/// Runs a dispatch that moves lines as a slide record says, and slides them from their old place
/// to the new one.
export function slideThrough(view: EditorView, slide: Slide, dispatch: () => void, isDrop = false): void {
  const { above, below } = slide;
  const before = [lineTop(view, above.first), lineTop(view, below.first)];
  dispatch();
  const after = [lineTop(view, above.to), lineTop(view, below.to)];
  if (before.some((t) => t === null) || after.some((t) => t === null)) return;
  view.dispatch({
    effects: slideEffect.of({
      spans: [
        { first: above.to, last: above.to + above.last - above.first, shift: before[0]! - after[0]! },
        { first: below.to, last: below.to + below.last - below.first, shift: before[1]! - after[1]! },
      ],
      isDrop,
    }),
  });
}

/// Shows a bump in a view.
export function applyBump(view: EditorView, bump: Bump): void {
  view.dispatch({ effects: bumpEffect.of(bump) });
}

/// The block move command of a direction: moves, or bumps when nothing can move.
export function moveBlock(direction: Direction): Command {
  return (view) => {
    const outcome = blockMoveAt(view.state, direction);
    if (outcome === null) return false;
    if (isMove(outcome)) applyMove(view, outcome);
    else applyBump(view, outcome);
    return true;
  };
}

/// Moves the block at the caret one step up.
export const moveBlockUp: Command = moveBlock(-1);
/// Moves the block at the caret one step down.
export const moveBlockDown: Command = moveBlock(1);

provideShortcut("moveBlockUp", moveBlockUp);
provideShortcut("moveBlockDown", moveBlockDown);

/// The move animations of a view.
export function blockMoves(): Extension {
  return moveAnimations();
}
