import { describe, expect, it } from "vitest";
import { combinationOf, displayCombination, keymapKey } from "./keys";

const press = (code: string, mods: string = "") => ({
  code,
  altKey: mods.includes("a"),
  ctrlKey: mods.includes("c"),
  shiftKey: mods.includes("s"),
});

describe("combinationOf", () => {
  it.each([
    ["KeyS", "c", "Mod+S"],
    ["KeyZ", "cs", "Mod+Shift+Z"],
    ["ArrowUp", "ac", "Alt+Mod+ArrowUp"],
    ["Digit7", "ac", "Alt+Mod+7"],
    ["Equal", "acs", "Alt+Mod+Shift+Equal"],
    ["NumpadAdd", "c", "Mod+Equal"],
    ["Backslash", "c", "Mod+Backslash"],
    ["F11", "", "F11"],
    ["F24", "s", "Shift+F24"],
    ["Enter", "c", "Mod+Enter"],
  ])("reads %s with modifiers %s as %s", (code, mods, combination) => {
    expect(combinationOf(press(code, mods))).toBe(combination);
  });

  it("takes the physical key, not the character it types", () => {
    // A French keyboard types "a" on the key code KeyQ.
    expect(combinationOf({ ...press("KeyQ", "c"), key: "a" } as ReturnType<typeof press>)).toBe("Mod+Q");
  });

  it.each(["Escape", "Backspace", "Delete", "Home", "Numpad1", "ControlLeft", "AltLeft", "MetaLeft", "F0", "F36", "F100", "Key1"])(
    "has no combination for %s",
    (code) => expect(combinationOf(press(code, "c"))).toBeNull(),
  );
});

describe("keymapKey and displayCombination", () => {
  it.each([
    ["Mod+Shift+Z", "Mod-Shift-z", "Ctrl+Shift+Z"],
    ["Mod+Equal", "Mod-=", "Ctrl+="],
    ["Alt+ArrowUp", "Alt-ArrowUp", "Alt+↑"],
    ["Alt+Mod+ArrowUp", "Alt-Mod-ArrowUp", "Alt+Ctrl+↑"],
    ["Mod+Backslash", "Mod-\\", "Ctrl+\\"],
    ["Mod+Enter", "Mod-Enter", "Ctrl+Enter"],
  ])("turns %s into %s and shows %s", (combination, key, shown) => {
    expect(keymapKey(combination)).toBe(key);
    expect(displayCombination(combination)).toBe(shown);
  });
});
