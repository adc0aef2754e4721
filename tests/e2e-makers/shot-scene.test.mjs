import { test } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { command, startProgram, waitFor } from "../e2e/harness.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const makersProbe = join(root, "build-makers", "lumisoria_probe");
const english = { LANGUAGE: "en", LANG: "C.UTF-8", LC_ALL: "" };
// Any font file stands in for the platform's: the test checks that it is served and used.
const standIn = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

async function previewOf(t, scenario, { fonts = false } = {}) {
  const scenarios = mkdtempSync(join(tmpdir(), "lumisoria-scenarios-"));
  t.after(() => rmSync(scenarios, { recursive: true, force: true }));
  writeFileSync(
    join(scenarios, "index.json5"),
    `{ defaults: { platforms: ["linux"], locales: ["en"], themes: ["light"], windowSize: [1000, 700], preview: { scenario: "Seen" } },
       scenarios: [${JSON.stringify({ name: "Seen", document: "~/seen.md", ...scenario })}] }`,
  );
  if (fonts) {
    mkdirSync(join(scenarios, "fonts"));
    copyFileSync(standIn, join(scenarios, "fonts", "AdwaitaSans-Regular.ttf"));
  }
  const program = await startProgram({ program: makersProbe, env: { ...english, LUMISORIA_SCENARIOS: scenarios } });
  t.after(() => program.stop());
  await waitFor("the page", () => program.run("return document.querySelector('.cm-content') !== null"), { timeout: 60000 });
  writeFileSync(join(program.home, "work", "seen.md"), "## Usage notes\n\nA paragraph with **strong** words.\n");
  await command(program, "probe_choose", { id: "preview" });
  let label;
  await waitFor(
    "the preview window",
    async () => (label = (await command(program, "probe_windows")).value.labels.find((each) => each !== "main")) !== undefined,
    { timeout: 60000 },
  );
  // The page's answer as JSON text, null until the staged document is there.
  const read = async (script) => {
    const value = (await command(program, "probe_eval", { label, script })).value;
    return typeof value === "string" && value.startsWith("{") ? JSON.parse(value) : null;
  };
  return { program, read };
}

// The staged page's view: the editor's mode class, whether the markup shows, and the heading's line.
const viewScript = `(() => {
  const editor = document.querySelector(".editor");
  const heading = [...document.querySelectorAll(".cm-line")].find((line) => line.textContent.includes("Usage notes"));
  if (!editor || !heading) return null;
  return JSON.stringify({
    mode: ["centered", "flush", "page"].filter((name) => editor.classList.contains(name)),
    markdown: document.querySelector(".cm-editor")?.classList.contains("cm-markdown") === true,
    heading: heading.textContent,
  });
})()`;

test("a scene's view and layout show in its window", async (t) => {
  const cases = [
    [
      { view: "markdown", layout: "flush" },
      { mode: ["flush"], markdown: true, heading: "## Usage notes" },
    ],
    [{ view: "page" }, { mode: ["page"], markdown: false, heading: "Usage notes" }],
  ];
  for (const [scene, expected] of cases) {
    await t.test(JSON.stringify(scene), async (t) => {
      const { read } = await previewOf(t, scene);
      const state = await waitFor("the scene's view", () => read(viewScript), { timeout: 60000, every: 250 });
      assert.deepEqual(state, expected);
    });
  }
});

test("a scene's active toolbar buttons show pressed or released whatever the window's state", async (t) => {
  const { read } = await previewOf(t, { toolbar: { active: { bold: true, outline: false, page: true } } });
  const state = await waitFor(
    "the toolbar",
    () =>
      read(`(() => {
        const pressed = (name) => document.querySelector(\`.toolbar button[data-name="\${name}"]\`)?.getAttribute("aria-pressed");
        if (!document.querySelector(".cm-line") || !pressed("bold")) return null;
        return JSON.stringify({ bold: pressed("bold"), outline: pressed("outline"), page: pressed("page"), markdown: pressed("markdown"),
                                italic: pressed("italic"), text: document.querySelector(".editor")?.classList.contains("page") });
      })()`),
    { timeout: 60000, every: 250 },
  );
  assert.deepEqual(state, { bold: "true", outline: "false", page: "true", markdown: "false", italic: "false", text: false });
});

test("a Linux scene draws its interface in the platform font served beside the scenarios", async (t) => {
  const { read } = await previewOf(t, { platform: "linux" }, { fonts: true });
  const state = await waitFor(
    "the shot font",
    () =>
      read(`(() => {
        const faces = [...document.fonts].filter((face) => face.family.replace(/"/g, "") === "Shot Interface");
        if (!document.querySelector(".cm-line") || faces.length === 0) return null;
        return JSON.stringify({ faces: faces.map((face) => [face.status, face.weight]), body: getComputedStyle(document.body).fontFamily,
                                linux: document.documentElement.classList.contains("linux") });
      })()`),
    { timeout: 60000, every: 250 },
  );
  assert.deepEqual(state.faces, [["loaded", "100 900"]], JSON.stringify(state));
  assert.match(state.body, /^"?Keys"?, "?Shot Interface"?, sans-serif$/, JSON.stringify(state));
  assert.equal(state.linux, true);
});

test("a row of two shots from windows of different sizes is written once, as one picture of both", async (t) => {
  const scenarios = mkdtempSync(join(tmpdir(), "lumisoria-scenarios-"));
  t.after(() => rmSync(scenarios, { recursive: true, force: true }));
  writeFileSync(
    join(scenarios, "index.json5"),
    `{ defaults: { locales: ["en"], platforms: ["linux"], themes: ["light"], windowSize: [600, 400], outputFolder: "~/rows",
                   fileName: "<scenario>", type: "png", shadow: false },
       scenarios: [{ name: "Pair", row: true, scenarios: [{ name: "a", document: null }, { name: "b", document: null, windowSize: [500, 300] }] }] }`,
  );
  const program = await startProgram({ program: makersProbe, env: { ...english, LUMISORIA_SCENARIOS: scenarios } });
  t.after(() => program.stop());
  await waitFor("the page", () => program.run("return document.querySelector('.cm-content') !== null"), { timeout: 60000 });
  assert.equal((await command(program, "probe_choose_path", { path: ["Shot", "Scenarios", "Take All"] })).value, true);
  const folder = join(program.home, "work", "rows");
  const file = join(folder, "Pair.png");
  await waitFor(
    "the row's picture",
    async () => {
      const told = (await command(program, "probe_messages")).value;
      if (told.length > 0) throw new Error("the run told: " + JSON.stringify(told));
      return existsSync(file) && readFileSync(file).subarray(-8, -4).toString("latin1") === "IEND";
    },
    { timeout: 120000, every: 250 },
  );
  const bytes = readFileSync(file);
  // Each window with its 37 px title bar, side by side: 600 by 400 and 500 by 300.
  assert.deepEqual([bytes.readUInt32BE(16), bytes.readUInt32BE(20)], [1100, 400]);
  await waitFor(
    "the run to end",
    async () => !(await command(program, "probe_windows")).value.labels.some((label) => label.startsWith("screenshot-")),
    {
      timeout: 30000,
    },
  );
  assert.deepEqual(readdirSync(folder), ["Pair.png"], "one picture for the row");
  assert.deepEqual((await command(program, "probe_messages")).value, []);
});
