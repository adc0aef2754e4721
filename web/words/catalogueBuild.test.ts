import { spawnSync } from "node:child_process";
import { copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterEach, describe, expect, it } from "vitest";

const here = dirname(fileURLToPath(import.meta.url));
const step = join(here, "catalogues.mjs");
const folders: string[] = [];

// A folder with copies of the three catalogues, one of them replaced by the given text.
function catalogues(broken?: { code: string; text: string }): string {
  const folder = mkdtempSync(join(tmpdir(), "lumisoria-words-"));
  folders.push(folder);
  for (const code of ["de", "en", "ja"]) copyFileSync(join(here, code + ".json5"), join(folder, code + ".json5"));
  if (broken) writeFileSync(join(folder, broken.code + ".json5"), broken.text);
  return folder;
}

// Runs the build step as the build runs it.
function build(folder: string) {
  const output = join(folder, "out", "catalogues.json");
  const run = spawnSync(process.execPath, [step, output, folder], { encoding: "utf8" });
  return { status: run.status, stderr: run.stderr, output };
}

afterEach(() => {
  for (const folder of folders.splice(0)) rmSync(folder, { recursive: true, force: true });
});

describe("the catalogue build step", () => {
  it("writes the ui sections of the three catalogues", () => {
    const { status, output } = build(catalogues());
    expect(status).toBe(0);
    const sections = JSON.parse(readFileSync(output, "utf8"));
    expect(Object.keys(sections)).toEqual(["de", "en", "ja"]);
    expect(sections.en.messages.cancel).toBe("Cancel");
  });

  it.each([
    ["a syntax error", "ja", '{ ui: { messages: { cancel: "キャンセル", } ', "ja.json5 does not parse"],
    ["an unclosed text", "de", '{ ui: { menu: "Datei }\n', "de.json5 does not parse"],
    ["a list instead of a record", "en", "[1, 2]", "en.json5 is not a record"],
  ])("fails the build on %s, naming the file, and writes nothing", (_, code, text, message) => {
    const { status, stderr, output } = build(catalogues({ code, text }));
    expect(status).toBe(1);
    expect(stderr).toContain("message catalogues: " + message);
    expect(existsSync(output)).toBe(false);
  });
});
