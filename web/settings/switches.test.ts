import { describe, expect, it } from "vitest";
import { appDefaults } from "./schema";
import { editorSwitchesOf } from "./switches";

describe("the editor's switches", () => {
  it("read the defaults as the schema gives them", () => {
    expect(editorSwitchesOf(appDefaults)).toEqual({
      isSpellingChecked: true,
      isSpellingCorrected: true,
      isCodeEnabled: true,
      isUnderlineEnabled: false,
      isCopyMarkdown: false,
      isSelectionWide: false,
      isHighlightTransparent: false,
    });
  });

  it("take a stored boolean and fall back on anything else", () => {
    const app = { functionality: { editor: { spelling: { check: false, correct: "no" }, underline: true, selection: null } } };
    expect(editorSwitchesOf(app)).toMatchObject({
      isSpellingChecked: false,
      isSpellingCorrected: true,
      isUnderlineEnabled: true,
      isSelectionWide: false,
    });
  });
});
