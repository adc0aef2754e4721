// Typed reads of the app settings' switches, so no reader spells a settings path of its own. A
// stored value that is not a boolean reads as the switch's default.
import { getPath } from "../document";

/// The editor's switches among the app settings.
export interface EditorSwitches {
  readonly isSpellingChecked: boolean;
  readonly isSpellingCorrected: boolean;
  readonly isCodeEnabled: boolean;
  readonly isUnderlineEnabled: boolean;
  readonly isCopyMarkdown: boolean;
  readonly isSelectionWide: boolean;
  readonly isHighlightTransparent: boolean;
}

const editorSwitchPaths: { readonly [name in keyof EditorSwitches]: readonly [path: string, fallback: boolean] } = {
  isSpellingChecked: ["functionality.editor.spelling.check", true],
  isSpellingCorrected: ["functionality.editor.spelling.correct", true],
  isCodeEnabled: ["functionality.editor.code", true],
  isUnderlineEnabled: ["functionality.editor.underline", false],
  isCopyMarkdown: ["functionality.editor.copy.markdown", false],
  isSelectionWide: ["functionality.editor.selection.wide", false],
  isHighlightTransparent: ["functionality.editor.highlight.transparent", false],
};

/// The editor's switches of an app settings record.
export function editorSwitchesOf(app: unknown): EditorSwitches {
  const switches = {} as Record<keyof EditorSwitches, boolean>;
  for (const [name, [path, fallback]] of Object.entries(editorSwitchPaths) as [keyof EditorSwitches, readonly [string, boolean]][]) {
    const value = getPath(app, path);
    switches[name] = typeof value === "boolean" ? value : fallback;
  }
  return switches;
}
