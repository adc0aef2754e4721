import { describe, expect, it } from "vitest";
import { isolateHistory } from "@codemirror/commands";
import { EditorState, StateEffect, Transaction } from "@codemirror/state";
import { isEvent, rebuilt, userEvents } from "./tags";

describe("user-event labels", () => {
  it("match their own label and every label that extends it after a dot", () => {
    const tr = EditorState.create({ doc: "a" }).update({ userEvent: userEvents.moveBlock });
    expect(isEvent(tr, "move")).toBe(true);
    expect(isEvent(tr, "move.block")).toBe(true);
    expect(isEvent(tr, "mov", "move.blocks")).toBe(false);
    expect(isEvent(EditorState.create({}).update({ userEvent: "input.type.compose" }), "input.type")).toBe(true);
  });

  it("are all distinct and begin with a known family", () => {
    const labels = Object.values(userEvents);
    expect(new Set(labels).size).toBe(labels.length);
    for (const label of labels) expect(label).toMatch(/^(?:input|select)(?:\.|$)|^(?:delete|move|format)\./);
  });
});

describe("a rebuilt transaction", () => {
  it("keeps the label, scroll request, history annotations and effects, mapped onto the new changes", () => {
    const marker = StateEffect.define<number>({ map: (value, mapping) => mapping.mapPos(value) });
    const state = EditorState.create({ doc: "abcdef" });
    const tr = state.update({
      changes: { from: 0, insert: "X" },
      userEvent: "input.paste",
      scrollIntoView: true,
      effects: marker.of(4),
      annotations: [Transaction.addToHistory.of(false), isolateHistory.of("full")],
    });
    const next = state.update(rebuilt(tr, { changes: state.changes({ from: 0, insert: "XYZ" }) }));
    expect(next.isUserEvent("input.paste")).toBe(true);
    expect(next.scrollIntoView).toBe(true);
    expect(next.annotation(Transaction.addToHistory)).toBe(false);
    expect(next.annotation(isolateHistory)).toBe("full");
    expect(next.effects.find((e) => e.is(marker))?.value).toBe(6);
  });
});
