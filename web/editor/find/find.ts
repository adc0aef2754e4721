// Find and replace over the visible text: the find field of the state, the background search in
// short slices, the match highlighting, and the controller the find bar works through.
import { DocInput, language, syntaxTree } from "@codemirror/language";
import { EditorSelection, RangeSetBuilder, StateEffect, StateField, type EditorState, type Extension } from "@codemirror/state";
import { Decoration, EditorView, ViewPlugin, type DecorationSet, type ViewUpdate } from "@codemirror/view";
import { TreeFragment, type PartialParse, type Tree } from "@lezer/common";
import { completeTree, reusedEnd } from "../../document";
import { commentsShown, markdownView } from "../core/facets";
import type { FindQuery } from "./match";
import { chunkLines, matchAll, matchLines, replaceChanges, selectionQuery, type Match } from "./search";

/// The find field of the editor state.
export type FindField = { query: FindQuery | null; matches: readonly Match[]; isDone: boolean };

/// What the find reports to the document store.
export type Found = { count: number; current: number; isDone: boolean };

/// Milliseconds of search work per slice.
export const sliceTime = 6;
/// The wait after a change of the text before the search runs again.
export const changeDelay = 300;

const setQuery = StateEffect.define<FindQuery | null>();
const setMatches = StateEffect.define<{ query: FindQuery; matches: Match[] }>();

const sameQuery = (a: FindQuery | null, b: FindQuery | null) =>
  a === b || (a !== null && b !== null && a.text === b.text && a.isCase === b.isCase && a.isWord === b.isWord);

/// The current query, its matches and whether they are complete.
export const findField = StateField.define<FindField>({
  create: () => ({ query: null, matches: [], isDone: true }),
  update(value, tr) {
    let next = value;
    if (tr.docChanged) {
      const matches: Match[] = [];
      for (const match of next.matches) {
        if (tr.changes.touchesRange(match.from, match.to)) continue;
        matches.push({ from: tr.changes.mapPos(match.from, 1), to: tr.changes.mapPos(match.to, -1) });
      }
      next = { query: next.query, matches, isDone: next.query === null };
    }
    for (const effect of tr.effects) {
      if (effect.is(setQuery)) {
        const query = effect.value && effect.value.text !== "" ? effect.value : null;
        next = { query, matches: [], isDone: query === null };
      } else if (effect.is(setMatches) && sameQuery(effect.value.query, next.query)) {
        next = { query: next.query, matches: effect.value.matches, isDone: true };
      }
    }
    return next;
  },
});

// The next task soon, without the clamping of nested timers.
function soon(run: () => void): () => void {
  if (typeof MessageChannel === "undefined") {
    const timer = setTimeout(run, 0);
    return () => clearTimeout(timer);
  }
  const channel = new MessageChannel();
  channel.port1.onmessage = () => {
    channel.port1.close();
    run();
  };
  channel.port2.postMessage(null);
  return () => channel.port1.close();
}

const viewKey = (state: EditorState) => `${state.facet(markdownView)}:${state.facet(commentsShown)}`;

/// Characters each window of the search's own parse reads before it builds the tree of what it read.
export const parseWindow = 65536;

/// A parse of the whole document of its own, reusing what the editor has parsed, in windows: each
/// stops a window further on and hands its tree to the next, which keeps what that tree settled.
/// Building the tree of what was read, the longest single step, so costs a window's blocks rather
/// than the document's. The editor's parse is left where it is: every step of it the editor takes
/// makes what depends on the tree compare and redo its blocks, which cost more than the search.
export class SearchParse {
  /// The tree so far.
  tree: Tree;
  /// Where what the tree holds is final: the complete tree holds the same before it.
  settled = 0;
  #parse: PartialParse | null = null;
  #input: DocInput;
  #reach: number;
  #isLast = false;

  constructor(
    readonly state: EditorState,
    readonly window = parseWindow,
  ) {
    this.tree = syntaxTree(state);
    this.#input = new DocInput(state.doc);
    this.#reach = window;
    const length = state.doc.length;
    if (!state.facet(language)) this.settled = length;
    else this.#parse = this.#start(this.tree.length > 0 ? TreeFragment.addTree(this.tree, [], this.tree.length < length) : []);
  }

  get isDone(): boolean {
    return this.#parse === null;
  }

  /// One step of the parse.
  advance(): void {
    const tree = this.#parse?.advance();
    if (!tree) return;
    this.tree = tree;
    if (this.#isLast) {
      this.settled = this.state.doc.length;
      this.#parse = null;
      return;
    }
    const settled = reusedEnd(tree, this.#input);
    // A block going on past blank lines settles nothing new: the next window reads twice as far.
    this.#reach = settled > this.settled ? this.window : this.#reach * 2;
    this.settled = Math.max(this.settled, settled);
    this.#parse = this.#start(TreeFragment.addTree(tree, [], true));
  }

  #start(fragments: readonly TreeFragment[]): PartialParse {
    const length = this.state.doc.length;
    const parse = this.state.facet(language)!.parser.startParse(this.#input, fragments, [{ from: 0, to: length }]);
    const stop = this.tree.length + this.#reach;
    this.#isLast = stop >= length;
    if (!this.#isLast) parse.stopAt(stop);
    return parse;
  }
}

/// The matches of a query found a unit of work at a time: a step of the parse, or a chunk of the
/// lines its tree has settled.
export class Search {
  readonly matches: Match[] = [];
  readonly parse: SearchParse;
  #line = 1;

  constructor(
    readonly state: EditorState,
    readonly query: FindQuery,
    window = parseWindow,
  ) {
    this.parse = new SearchParse(state, window);
  }

  get isDone(): boolean {
    return this.#line > this.state.doc.lines;
  }

  /// One unit of work.
  step(): void {
    const { doc } = this.state;
    const parse = this.parse;
    const settledLine = parse.isDone ? doc.lines : parse.settled > 0 ? doc.lineAt(parse.settled).number : 0;
    if (this.#line > settledLine) return parse.advance();
    const last = Math.min(settledLine, this.#line + chunkLines - 1);
    this.matches.push(...matchLines(this.state, this.query, this.#line, last, parse.tree));
    this.#line = last + 1;
  }
}

// Searches in slices of a few units of work each, until done or outdated.
class SearchPlugin {
  #cancel: (() => void) | null = null;

  constructor(readonly view: EditorView) {
    if (view.state.field(findField).query) this.#start(0);
  }

  update(update: ViewUpdate): void {
    const field = update.state.field(findField);
    const isNewQuery = update.transactions.some((tr) => tr.effects.some((e) => e.is(setQuery)));
    if (field.query === null) return this.#stop();
    if (isNewQuery || viewKey(update.startState) !== viewKey(update.state)) this.#start(0);
    else if (update.docChanged) this.#start(changeDelay);
    // The editor's own parse moved on: a code block's language may have arrived since.
    else if (syntaxTree(update.startState) !== syntaxTree(update.state) && this.#cancel === null) this.#start(changeDelay);
  }

  #stop(): void {
    this.#cancel?.();
    this.#cancel = null;
  }

  #start(delay: number): void {
    this.#stop();
    if (delay > 0) {
      const timer = setTimeout(() => this.#run(), delay);
      this.#cancel = () => clearTimeout(timer);
    } else {
      this.#cancel = soon(() => this.#run());
    }
  }

  #run(): void {
    const state = this.view.state;
    const query = state.field(findField).query;
    if (!query) return this.#stop();
    const search = new Search(state, query);
    const step = () => {
      if (this.view.state.doc !== state.doc) return this.#stop();
      const end = performance.now() + sliceTime;
      while (!search.isDone && performance.now() < end) search.step();
      this.#cancel = soon(search.isDone ? finish : step);
    };
    const finish = () => {
      this.#cancel = null;
      const now = this.view.state;
      if (now.doc === state.doc && sameQuery(now.field(findField).query, query))
        this.view.dispatch({ effects: setMatches.of({ query, matches: search.matches }) });
    };
    step();
  }

  destroy(): void {
    this.#stop();
  }
}

const matchMark = Decoration.mark({ class: "cm-find-match" });
const currentMark = Decoration.mark({ class: "cm-find-match cm-find-current" });

function highlight(view: EditorView): DecorationSet {
  const { matches } = view.state.field(findField);
  const main = view.state.selection.main;
  const builder = new RangeSetBuilder<Decoration>();
  for (const range of view.visibleRanges) {
    // The first match that may reach into the range, found by halving.
    let low = 0;
    let high = matches.length;
    while (low < high) {
      const mid = (low + high) >> 1;
      if (matches[mid].to < range.from) low = mid + 1;
      else high = mid;
    }
    for (let i = low; i < matches.length && matches[i].from <= range.to; i++) {
      const match = matches[i];
      if (match.to <= match.from) continue;
      builder.add(match.from, match.to, match.from === main.from && match.to === main.to ? currentMark : matchMark);
    }
  }
  return builder.finish();
}

const highlighter = ViewPlugin.fromClass(
  class {
    decorations: DecorationSet;
    constructor(view: EditorView) {
      this.decorations = highlight(view);
    }
    update(update: ViewUpdate) {
      const isField = update.startState.field(findField) !== update.state.field(findField);
      if (isField || update.selectionSet || update.viewportChanged) this.decorations = highlight(update.view);
    }
  },
  { decorations: (plugin) => plugin.decorations },
);

const findTheme = EditorView.baseTheme({
  ".cm-find-match": { backgroundColor: "rgba(255, 200, 0, 0.35)", borderRadius: "2px" },
  ".cm-find-current": { backgroundColor: "rgba(255, 150, 0, 0.7)" },
});

/// The find field, its background search and its highlighting, reporting to a controller.
export function findAndReplace(controller: FindController): Extension {
  return [
    findField,
    ViewPlugin.define((view) => new SearchPlugin(view)),
    highlighter,
    findTheme,
    EditorView.updateListener.of((u) => controller.updated(u)),
  ];
}

const edge = 24;

/// The find controller of one editor component.
export class FindController {
  #view: () => EditorView | null;
  #report: (found: Found) => void;
  #isFoundDone: () => boolean;
  /// Where the first match is chosen from, or null.
  from: number | null = null;
  /// Select the first match as soon as the matches are complete.
  isGoing = false;
  #isQueued = false;

  constructor(view: () => EditorView | null, report: (found: Found) => void, isFoundDone: () => boolean) {
    this.#view = view;
    this.#report = report;
    this.#isFoundDone = isFoundDone;
  }

  /// Sets the query: with `after` the search starts after the selection, else at its start.
  setQuery(query: FindQuery | null, mode: "after" | "cursor" | null = null): void {
    const view = this.#view();
    if (!view) return;
    const field = view.state.field(findField, false);
    if (!field) return;
    const selection = view.state.selection.main;
    const next = query && query.text !== "" ? { ...query } : null;
    if (mode === "after") this.from = selection.to;
    else if (field.query === null) this.from = selection.from;
    if (next === null) this.from = null;
    this.isGoing = mode !== null || (this.isGoing && sameQuery(field.query, next));
    view.dispatch({ effects: setQuery.of(next) });
  }

  /// Selects the next (or previous) match; false without matches.
  findNext(direction: 1 | -1 = 1): boolean {
    const view = this.#view();
    if (!view) return false;
    const { matches } = view.state.field(findField);
    if (matches.length === 0) return false;
    const main = view.state.selection.main;
    const current = matches.findIndex((m) => m.from === main.from && m.to === main.to);
    let index: number;
    if (current >= 0) index = (current + direction + matches.length) % matches.length;
    else if (direction === 1) {
      index = matches.findIndex((m) => m.from >= main.to);
      if (index < 0) index = 0;
    } else {
      index = -1;
      for (let i = matches.length - 1; i >= 0 && index < 0; i--) if (matches[i].from < main.from) index = i;
      if (index < 0) index = matches.length - 1;
    }
    this.#select(view, matches[index]);
    return true;
  }

  #select(view: EditorView, match: Match): void {
    view.dispatch({ selection: EditorSelection.single(match.from, match.to), userEvent: "select.find" });
    this.#reveal(view, match.from, match.to);
  }

  // Brings a range into view unless it lies well inside the scroller already.
  #reveal(view: EditorView, from: number, to: number): void {
    const scroller = view.scrollDOM.getBoundingClientRect();
    const start = view.coordsAtPos(from);
    const end = view.coordsAtPos(to);
    const isInside = start && end && start.top >= scroller.top + edge && end.bottom <= scroller.bottom - edge;
    if (isInside) return;
    view.dispatch({
      effects: EditorView.scrollIntoView(EditorSelection.range(from, to), { y: "start", yMargin: view.scrollDOM.clientHeight / 3 }),
    });
  }

  /// Replaces the current match and moves to the next; without a current match, finds the next.
  replace(text: string): void {
    const view = this.#view();
    if (!view) return;
    const main = view.state.selection.main;
    const match = view.state.field(findField).matches.find((m) => m.from === main.from && m.to === main.to);
    if (!match) {
      this.findNext(1);
      return;
    }
    const specs = replaceChanges(view.state, match, text);
    const changes = view.state.changes(specs);
    // The caret goes after the replacement, which the first piece takes.
    const caret = changes.mapPos(specs[0].from, -1) + specs[0].insert.length;
    view.dispatch({ changes, selection: { anchor: caret }, userEvent: "input.replace" });
    this.findNext(1);
  }

  /// Replaces every match at once; the number replaced.
  replaceAll(text: string): number {
    const view = this.#view();
    const query = view?.state.field(findField).query;
    if (!view || !query) return 0;
    const tree = completeTree(view.state);
    const matches = matchAll(view.state, query, tree);
    if (matches.length === 0) return 0;
    const changes = matches.flatMap((match) => replaceChanges(view.state, match, text, tree));
    view.dispatch({ changes, userEvent: "input.replace.all" });
    return matches.length;
  }

  /// The visible text of a one-line selection, or null.
  selectionQuery(): string | null {
    const view = this.#view();
    return view ? selectionQuery(view.state) : null;
  }

  /// Scrolls the main selection into view.
  jumpToSelection(): void {
    const view = this.#view();
    if (view) this.#reveal(view, view.state.selection.main.from, view.state.selection.main.to);
  }

  /// Called on every update of the view: queues one report when the find field changed or the
  /// selection moved while a query exists.
  updated(update: ViewUpdate): void {
    const before = update.startState.field(findField, false);
    const after = update.state.field(findField, false);
    if (!after) return;
    if (before === after && !(update.selectionSet && after.query)) return;
    if (this.#isQueued) return;
    this.#isQueued = true;
    queueMicrotask(() => {
      this.#isQueued = false;
      this.#reportNow();
    });
  }

  #reportNow(): void {
    const view = this.#view();
    if (!view) return;
    const field = view.state.field(findField, false);
    if (!field) return;
    const { matches, isDone, query } = field;
    if (isDone && matches.length === 0) this.isGoing = false;
    if (this.isGoing && isDone && matches.length > 0) {
      this.isGoing = false;
      const from = this.from;
      const match = (from === null ? undefined : matches.find((m) => m.from >= from)) ?? matches[0];
      // In a task of its own: the result's highlights and the selection's update are each a frame's
      // work at a long document's end. A newer query or text makes its own choice.
      soon(() => {
        if (this.#view() === view && view.state.field(findField, false) === field) this.#select(view, match);
      });
      return;
    }
    if (query && !isDone && matches.length === 0 && this.#isFoundDone()) return;
    const main = view.state.selection.main;
    const current = matches.findIndex((m) => m.from === main.from && m.to === main.to);
    this.#report({ count: matches.length, current, isDone: isDone && query !== null });
  }
}
