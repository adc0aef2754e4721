import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { describe, expect, it } from "vitest";
import { pinnedViewVersion } from "./internals";

const require = createRequire(import.meta.url);
// The package exports no package.json; its main file sits in dist/.
const root = dirname(dirname(require.resolve("@codemirror/view")));
const { version } = JSON.parse(readFileSync(join(root, "package.json"), "utf8")) as { version: string };
const source = readFileSync(join(root, "dist/index.js"), "utf8");

// The view's two internals the editor replaces; a new version must be checked by hand and pinned anew.
describe("the editor view's replaced internals", () => {
  it("belong to the pinned version", () => {
    expect(version).toBe(pinnedViewVersion);
  });

  it("still measure text size in the document view, from a probe appended while changes are ignored", () => {
    expect(source).toMatch(/measureTextSize\(\) \{\s+let lineMeasure = this\.tile\.blockTiles/);
    expect(source).toContain("let { lineHeight, charWidth, textHeight } = view.docView.measureTextSize();");
    expect(source).toContain('dummy.textContent = "abc def ghi jkl mno pqr stu";');
    expect(source).toContain("this.view.observer.ignore(() => {");
  });

  it("still keep the last wheel event as a time and read it for the scroll anchor", () => {
    expect(source).toContain("view.inputState.lastWheelEvent = Date.now();");
    expect(source).toContain("Math.max(this.inputState.lastWheelEvent, this.inputState.lastTouchTime) > Date.now() - 100");
  });
});
