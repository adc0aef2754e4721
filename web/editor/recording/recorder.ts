// The makers' event recorder: while it runs it notes the input of the window with its times and
// what the editor made of it, and on stop it writes a plain-text report to the console.
import { ChangeSet, Transaction, type EditorSelection, type EditorState, type Text } from "@codemirror/state";
import type { ViewUpdate } from "@codemirror/view";
import { combinationOf } from "../../commands/keys";
import { updateHook } from "../core/updateHook";

/// A document given whole up to this length.
export const wholeLimit = 20000;
/// Quoted texts are cut here.
export const quoteLimit = 200;
/// Lines around each position of interest in a long document.
export const contextLines = 3;
/// A press that moves this far is a drag.
export const dragDistance = 4;
/// An editor change this soon after an entry belongs to it.
export const joinTime = 1000;
/// The recording item's shortcut, dropped when it ends the recording.
export const stoppingShortcut = "Mod+Shift+R";
const modifierKeys = new Set(["Shift", "Control", "Alt", "Meta", "CapsLock", "Fn"]);
const viewNames: Record<string, string> = { text: "Text View", markdown: "Markdown View", page: "Page View" };

type Plain = Record<string, unknown>;

/// What the report says of the window.
export interface Context {
  view: string;
  layout: string;
  width: number;
  height: number;
  theme: string;
  path: string | null;
  /// The user's own settings by group, and the defaults that say which app and editor paths exist.
  own: { app: Plain; editor: Plain; defaults: Plain };
  defaults: { app: Plain; editor: Plain };
}

/// Where the recorder reads and writes; the page gives the real ones, tests their own.
export interface RecorderHost {
  /// Milliseconds from a fixed point, never going back.
  now(): number;
  /// The wall clock.
  date(): Date;
  context(): Context;
  view(): { state: EditorState; dom: HTMLElement; posAtCoords(point: { x: number; y: number }): number | null } | null;
  /// Where the listeners go.
  target: EventTarget;
  /// The element with the focus.
  focused(): Element | null;
  info(text: string): void;
  error(what: string, failure: unknown): void;
  writeClipboard(text: string): Promise<void>;
}

interface Change {
  from: number;
  to: number;
  deleted: string;
  inserted: string;
}

interface Effect {
  kind: "typed" | "select" | "other";
  changes: Change[];
  tags: string[];
  selection: EditorSelection;
  doc: Text;
}

interface Entry {
  time: number;
  text?: string;
  typed?: { text: string; field: string; composed: boolean };
  effects: Effect[];
}

interface Recording {
  date: Date;
  start: number;
  context: Context;
  startState: EditorState;
  lastState: EditorState;
  changes: ChangeSet;
  isReplaced: boolean;
  entries: Entry[];
  press: { entry: Entry; x: number; y: number } | null;
  stop: () => void;
}

/// A text as JSON, cut with its length after 200 characters.
export function quoted(text: string): string {
  if (text.length <= quoteLimit) return JSON.stringify(text);
  return `${JSON.stringify(text.slice(0, quoteLimit))}… (${text.length} characters)`;
}

function position(doc: Text, at: number): string {
  const line = doc.lineAt(at);
  return `${at} (${line.number}:${at - line.from})`;
}

function selectionText(doc: Text, selection: EditorSelection): string {
  return selection.ranges
    .map((range) =>
      range.empty ? `caret ${position(doc, range.head)}` : `selection ${position(doc, range.anchor)} → ${position(doc, range.head)}`,
    )
    .join(", ");
}

function changeText({ from, to, deleted, inserted }: Change): string {
  if (from === to) return `insert ${quoted(inserted)} at ${from}`;
  if (inserted === "") return `delete ${from}–${to} ${quoted(deleted)}`;
  return `replace ${from}–${to} ${quoted(deleted)} with ${quoted(inserted)}`;
}

function seconds(time: number, digits: number): string {
  return (time / 1000).toFixed(digits);
}

function dateText(date: Date): string {
  const two = (value: number) => String(value).padStart(2, "0");
  return (
    `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())} ` +
    `${two(date.getHours())}:${two(date.getMinutes())}:${two(date.getSeconds())}`
  );
}

function contextText(context: Context): string {
  return [
    viewNames[context.view] ?? context.view,
    `${context.layout} layout`,
    `${context.width}×${context.height}`,
    `${context.theme} theme`,
    context.path === null ? "untitled" : `file ${context.path}`,
  ].join(", ");
}

function isPlain(value: unknown): value is Plain {
  return value !== null && typeof value === "object" && !Array.isArray(value);
}

function leaves(record: Plain, prefix = ""): [string, unknown][] {
  return Object.entries(record).flatMap(([key, value]) =>
    isPlain(value) && Object.keys(value).length > 0 ? leaves(value, `${prefix}${key}.`) : [[`${prefix}${key}`, value] as [string, unknown]],
  );
}

function exists(record: Plain, path: string): boolean {
  let at: unknown = record;
  for (const key of path.split(".")) {
    if (!isPlain(at) || !(key in at)) return false;
    at = at[key];
  }
  return true;
}

function settingsLines(context: Context): string[] {
  const lines: string[] = [];
  for (const group of ["app", "editor", "defaults"] as const) {
    for (const [path, value] of leaves(context.own[group])) {
      if (group !== "defaults" && !exists(context.defaults[group], path)) continue;
      lines.push(`  ${group}.${path}: ${JSON.stringify(value)}`);
    }
  }
  return lines.length === 0 ? ["Settings changed: none"] : ["Settings changed:", ...lines];
}

function documentLines(which: string, doc: Text, selection: EditorSelection, positions: number[], path: string | null): string[] {
  const head = `Document ${which} (${doc.length} characters, ${doc.lines} lines), ${selectionText(doc, selection)}`;
  if (doc.length <= wholeLimit) return [head + ":", "<<<", doc.toString(), ">>>"];
  const ranges = [...positions, ...selection.ranges.flatMap((range) => [range.anchor, range.head])]
    .map((at) => doc.lineAt(Math.min(Math.max(at, 0), doc.length)).number)
    .map((line) => [Math.max(1, line - contextLines), Math.min(doc.lines, line + contextLines)])
    .sort((a, b) => a[0] - b[0] || a[1] - b[1]);
  const merged: number[][] = [];
  for (const range of ranges) {
    const last = merged.at(-1);
    if (last && range[0] <= last[1] + 1) last[1] = Math.max(last[1], range[1]);
    else merged.push([...range]);
  }
  const whole = path === null ? "" : ` (the whole: ${path})`;
  const lines = [`${head}; too long to give whole: its lines around the edits and the selection${whole}:`];
  for (const [first, last] of merged) {
    const from = doc.line(first).from;
    lines.push(`lines ${first}–${last}, from ${position(doc, from)}:`, "<<<", doc.sliceString(from, doc.line(last).to), ">>>");
  }
  return lines;
}

function effectText(effect: Effect): string {
  const selection = selectionText(effect.doc, effect.selection);
  if (effect.kind !== "other") return selection;
  const tags = effect.tags.length > 0 ? `  [${effect.tags.join(", ")}]` : "";
  return [...effect.changes.map(changeText), selection].join("; ") + tags;
}

function entryText(entry: Entry): string {
  if (entry.typed) return `${entry.typed.composed ? "compose" : "type"} ${quoted(entry.typed.text)} in ${entry.typed.field}`;
  return entry.text ?? "";
}

/// The report of a recording that ended in the given state and context.
function report(recording: Recording, endState: EditorState, endContext: Context): string {
  const { entries, startState } = recording;
  const last = entries.at(-1)?.time ?? 0;
  const startPositions: number[] = [];
  const endPositions: number[] = [];
  recording.changes.iterChanges((fromA, _toA, _fromB, toB) => {
    startPositions.push(fromA);
    endPositions.push(toB);
  });
  const lines = [
    `Lumisoria events, recorded ${dateText(recording.date)}, ${seconds(last, 1)} s`,
    `Start: ${contextText(recording.context)}`,
    ...settingsLines(recording.context),
    "",
    ...documentLines(
      "at the start",
      startState.doc,
      startState.selection,
      recording.isReplaced ? [] : startPositions,
      recording.context.path,
    ),
    "",
    "Events (seconds from the start; a position as the editor counts it, then (line:column), lines from 1 and columns from 0; an effect’s changes in the document before it):",
  ];
  for (const entry of entries) {
    lines.push(`${seconds(entry.time, 2).padStart(7)}  ${entryText(entry)}`);
    for (const effect of entry.effects) lines.push(`           → ${effectText(effect)}`);
  }
  lines.push(
    "",
    `End: ${contextText(endContext)}`,
    "",
    ...documentLines("at the end", endState.doc, endState.selection, recording.isReplaced ? [] : endPositions, endContext.path),
  );
  return lines.join("\n");
}

const describedSelector = "button, a, input, select, textarea, label, [role], [title], [aria-label]";

/// An element as the report names it: its region, its tag and class, and its name.
export function describe(element: Element): string {
  const target = element.closest(describedSelector) ?? element;
  let region = "";
  for (let at = target.parentElement; at && !at.matches("#app, main, body"); at = at.parentElement) {
    if (at.classList.length > 0) region = at.classList[0];
  }
  const kind = target.classList.length > 0 ? `${target.tagName.toLowerCase()}.${target.classList[0]}` : target.tagName.toLowerCase();
  const name =
    target.getAttribute("aria-label") ??
    target.getAttribute("title") ??
    target.getAttribute("placeholder") ??
    (target.textContent ?? "").replace(/\s+/g, " ").trim();
  const named = name ? ` ${JSON.stringify(name.slice(0, 40))}` : "";
  return `${region ? region + ": " : ""}${kind}${named}`;
}

/// The event recorder of a window.
export class Recorder {
  #host: RecorderHost;
  #recording: Recording | null = null;

  constructor(host: RecorderHost) {
    this.#host = host;
  }

  get isRecording(): boolean {
    return this.#recording !== null;
  }

  start(): void {
    const view = this.#host.view();
    if (this.#recording || !view) return;
    const target = this.#host.target;
    const listeners: [string, (event: Event) => void][] = [
      ["keydown", (event) => this.#key(event as KeyboardEvent)],
      ["beforeinput", (event) => this.#input(event as InputEvent)],
      ["compositionend", (event) => this.#composed(event as CompositionEvent)],
      ["mousedown", (event) => this.#down(event as MouseEvent)],
      ["mouseup", (event) => this.#up(event as MouseEvent)],
      ["paste", (event) => this.#paste(event as ClipboardEvent)],
      ["change", (event) => this.#change(event)],
    ];
    for (const [type, listener] of listeners) target.addEventListener(type, listener, true);
    const previous = updateHook.onUpdate;
    updateHook.onUpdate = (update) => this.update(update);
    this.#recording = {
      date: this.#host.date(),
      start: this.#host.now(),
      context: this.#host.context(),
      startState: view.state,
      lastState: view.state,
      changes: ChangeSet.empty(view.state.doc.length),
      isReplaced: false,
      entries: [],
      press: null,
      stop: () => {
        for (const [type, listener] of listeners) target.removeEventListener(type, listener, true);
        updateHook.onUpdate = previous;
      },
    };
  }

  stop(): void {
    const recording = this.#recording;
    if (!recording) return;
    recording.stop();
    const last = recording.entries.at(-1);
    if (last && last.text === `key ${stoppingShortcut}` && last.effects.length === 0) recording.entries.pop();
    const text = report(recording, this.#host.view()?.state ?? recording.lastState, this.#host.context());
    this.#recording = null;
    this.#host.info(text);
    this.#host.writeClipboard(text).catch((failure) => this.#host.error("the event report could not be copied", failure));
  }

  /// A menu command the dispatcher ran.
  note(id: string): void {
    this.#add({ text: `menu ${id}` });
  }

  /// One editor update.
  update(update: Pick<ViewUpdate, "startState" | "state" | "changes" | "docChanged" | "selectionSet" | "transactions">): void {
    const recording = this.#recording;
    if (!recording) return;
    if (update.startState !== recording.lastState && !recording.isReplaced) {
      recording.isReplaced = true;
      this.#add({ text: "(the editor’s state replaced: another document loaded)" });
    }
    recording.lastState = update.state;
    if (!recording.isReplaced) recording.changes = recording.changes.compose(update.changes);
    if (!update.docChanged && !update.selectionSet) return;
    const tags = update.transactions.map((transaction) => transaction.annotation(Transaction.userEvent)).filter((tag) => tag !== undefined);
    const kind = !update.docChanged ? "select" : tags.length > 0 && tags.every((tag) => tag.startsWith("input.type")) ? "typed" : "other";
    const changes: Change[] = [];
    update.changes.iterChanges((from, to, _fromB, _toB, inserted) =>
      changes.push({ from, to, deleted: update.startState.doc.sliceString(from, to), inserted: inserted.toString() }),
    );
    const effect: Effect = { kind, changes, tags, selection: update.state.selection, doc: update.state.doc };
    const now = this.#time();
    let entry = recording.entries.at(-1);
    if (!entry || now - entry.time >= joinTime) entry = this.#add({ text: "(no input)" });
    const previous = entry.effects.at(-1);
    if (kind !== "other" && previous?.kind === kind) entry.effects[entry.effects.length - 1] = effect;
    else entry.effects.push(effect);
  }

  #time(): number {
    return this.#host.now() - (this.#recording?.start ?? 0);
  }

  #add(entry: Omit<Entry, "time" | "effects">): Entry {
    const made: Entry = { time: this.#time(), effects: [], ...entry };
    this.#recording?.entries.push(made);
    return made;
  }

  #isInEditor(element: Element | null): boolean {
    const view = this.#host.view();
    return element !== null && view !== null && view.dom.contains(element);
  }

  // The text field outside the editor that has the focus, if any.
  #field(): string | null {
    const focused = this.#host.focused();
    if (!focused || this.#isInEditor(focused)) return null;
    if (focused.matches("input, textarea, [contenteditable]")) return describe(focused);
    return null;
  }

  #key(event: KeyboardEvent): void {
    if (event.isComposing || event.keyCode === 229 || modifierKeys.has(event.key)) return;
    if ([...event.key].length === 1 && !event.ctrlKey && !event.altKey && !event.metaKey) return;
    const parts: string[] = [];
    if (event.ctrlKey) parts.push("Ctrl");
    if (event.altKey) parts.push("Alt");
    if (event.metaKey) parts.push("Mod");
    if (event.shiftKey) parts.push("Shift");
    const combination = combinationOf(event) ?? [...parts, event.code.replace(/^(Key|Digit)/, "")].join("+");
    const field = this.#field();
    this.#add({ text: `key ${combination}${field ? ` in ${field}` : ""}` });
  }

  #fieldOf(event: Event): string {
    return this.#field() ?? (this.#isInEditor(event.target as Element | null) ? "editor" : "the page");
  }

  #input(event: InputEvent): void {
    if (!event.inputType.startsWith("insert") || event.inputType === "insertFromPaste" || !event.data) return;
    const field = this.#fieldOf(event);
    const last = this.#recording?.entries.at(-1);
    if (last?.typed && !last.typed.composed && last.typed.field === field) {
      last.typed.text += event.data;
      return;
    }
    this.#add({ typed: { text: event.data, field, composed: false } });
  }

  #composed(event: CompositionEvent): void {
    this.#add({ typed: { text: event.data, field: this.#fieldOf(event), composed: true } });
  }

  #place(event: MouseEvent): string {
    const x = Math.round(event.clientX);
    const y = Math.round(event.clientY);
    const view = this.#host.view();
    const element = event.target as Element | null;
    if (view && this.#isInEditor(element)) {
      const at = view.posAtCoords({ x: event.clientX, y: event.clientY });
      if (at !== null) return `editor ${position(view.state.doc, at)} at ${x},${y}`;
    }
    return `${element ? describe(element) : "window"} at ${x},${y}`;
  }

  #down(event: MouseEvent): void {
    const mods: string[] = [];
    if (event.ctrlKey) mods.push("Ctrl");
    if (event.altKey) mods.push("Alt");
    if (event.metaKey) mods.push("Mod");
    if (event.shiftKey) mods.push("Shift");
    const click = event.detail >= 3 ? "triple-click" : event.detail === 2 ? "double-click" : "click";
    const entry = this.#add({ text: `${[...mods, (event.button === 2 ? "right-" : "") + click].join("+")} ${this.#place(event)}` });
    if (this.#recording) this.#recording.press = { entry, x: event.clientX, y: event.clientY };
  }

  #up(event: MouseEvent): void {
    const press = this.#recording?.press;
    if (!press || !this.#recording) return;
    this.#recording.press = null;
    if (Math.hypot(event.clientX - press.x, event.clientY - press.y) < dragDistance) return;
    const from = press.entry.text?.slice(press.entry.text.indexOf(" ") + 1);
    press.entry.text = `drag from ${from} to ${this.#place(event)}`;
  }

  #paste(event: ClipboardEvent): void {
    this.#add({ text: `paste ${quoted(event.clipboardData?.getData("text/plain") ?? "")}` });
  }

  #change(event: Event): void {
    const control = event.target as HTMLInputElement | HTMLSelectElement | null;
    if (!control || !(control instanceof Element)) return;
    const isCheck = control instanceof HTMLInputElement && (control.type === "checkbox" || control.type === "radio");
    const isRange = control instanceof HTMLInputElement && control.type === "range";
    if (!(control instanceof HTMLSelectElement) && !isCheck && !isRange) return;
    const value = isCheck ? (control as HTMLInputElement).checked : control.value;
    this.#add({ text: `set ${describe(control)} to ${JSON.stringify(value)}` });
  }
}
