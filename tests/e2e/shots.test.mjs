import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { command, probeProgram, startProgram, waitFor } from "./harness.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const makersProbe = join(root, "build-makers", "lumisoria_probe");
const english = { LANGUAGE: "en", LANG: "C.UTF-8", LC_ALL: "" };

async function started(t, options) {
  const program = await startProgram({ ...options, env: { ...english, ...options.env } });
  t.after(() => program.stop());
  await waitFor("the page", () => program.run("return document.querySelector('.cm-content') !== null"), { timeout: 60000 });
  return program;
}

// The pixel size a WebP file declares, from its first chunk.
function webpSize(bytes) {
  assert.equal(bytes.toString("latin1", 0, 4), "RIFF");
  assert.equal(bytes.toString("latin1", 8, 12), "WEBP");
  const chunk = bytes.toString("latin1", 12, 16);
  if (chunk === "VP8X") return [1 + bytes.readUIntLE(24, 3), 1 + bytes.readUIntLE(27, 3)];
  if (chunk === "VP8L") {
    const bits = bytes.readUInt32LE(21);
    return [1 + (bits & 0x3fff), 1 + ((bits >> 14) & 0x3fff)];
  }
  assert.equal(chunk, "VP8 ");
  return [bytes.readUInt16LE(26) & 0x3fff, bytes.readUInt16LE(28) & 0x3fff];
}

test("the makers' build takes a two-shot scenario from the Shot menu and writes framed WebP pictures", async (t) => {
  const scenarios = mkdtempSync(join(tmpdir(), "lumisoria-scenarios-"));
  t.after(() => rmSync(scenarios, { recursive: true, force: true }));
  writeFileSync(
    join(scenarios, "index.json5"),
    `{
      defaults: { locales: ["en"], platforms: ["linux"], themes: ["light", "dark"], windowSize: [800, 600],
                  outputFolder: "~/shots", fileName: "<scenario> <theme>", type: "webp", quality: 80, shadow: true },
      scenarios: [{ name: "Empty", document: null }],
    }`,
  );
  const program = await started(t, { program: makersProbe, env: { LUMISORIA_SCENARIOS: scenarios } });
  assert.equal(
    (await command(program, "probe_choose_path", { path: ["Shot", "Scenarios", "Take All"] })).value,
    true,
    "Take All is in the Shot menu",
  );

  const folder = join(program.home, "work", "shots");
  const names = ["Empty dark.webp", "Empty light.webp"];
  const messages = async () => JSON.stringify((await command(program, "probe_messages")).value);
  await waitFor(
    "the two pictures",
    async () => {
      const shown = JSON.parse(await messages());
      if (shown.length > 0) throw new Error("the run told: " + JSON.stringify(shown));
      return names.every((name) => existsSync(join(folder, name)));
    },
    { timeout: 120000, every: 250 },
  );
  // Both written, and nothing else: the temporary PNGs are gone.
  await waitFor("the run to end", async () => readdirSync(folder).sort().join() === names.join(), { timeout: 30000 });
  for (const name of names) {
    const bytes = readFileSync(join(folder, name));
    // The view is 800 by 563 below the 37 px title bar; the shadow adds 24 px on every side.
    assert.deepEqual(webpSize(bytes), [848, 648], name);
    execFileSync("webpinfo", ["-quiet", join(folder, name)]);
  }
  assert.equal(await messages(), "[]", "a run that took everything ends silently");
});

test("Stop, shown while a run waits for its window, ends the run silently and closes the window", async (t) => {
  const scenarios = mkdtempSync(join(tmpdir(), "lumisoria-scenarios-"));
  t.after(() => rmSync(scenarios, { recursive: true, force: true }));
  // A document that is not there: the window never asks for its picture.
  writeFileSync(
    join(scenarios, "index.json5"),
    `{ defaults: { platforms: ["linux"], outputFolder: "~/shots" }, scenarios: [{ name: "Lost", document: "~/missing.md" }] }`,
  );
  const program = await started(t, { program: makersProbe, env: { LUMISORIA_SCENARIOS: scenarios } });
  const windows = async () => (await command(program, "probe_windows")).value;
  assert.equal((await command(program, "probe_choose_path", { path: ["Shot", "Stop"] })).value, false, "no Stop before a run");
  assert.equal((await command(program, "probe_choose_path", { path: ["Shot", "Scenarios", "Take All"] })).value, true);
  await waitFor("the screenshot window", async () => (await windows()).visible.includes("screenshot-0"), { timeout: 60000 });
  assert.equal((await command(program, "probe_choose_path", { path: ["Shot", "Stop"] })).value, true);
  await waitFor("the window to go", async () => !(await windows()).labels.includes("screenshot-0"), { timeout: 30000 });
  await waitFor(
    "Stop to leave the menu",
    async () => (await command(program, "probe_choose_path", { path: ["Shot", "Stop"] })).value === false,
  );
  assert.deepEqual((await command(program, "probe_messages")).value, [], "a stopped run tells nothing");
  assert.equal(existsSync(join(program.home, "work", "shots")), false);
});

test("Take Current writes the front window's picture into the defaults' folder", async (t) => {
  const scenarios = mkdtempSync(join(tmpdir(), "lumisoria-scenarios-"));
  t.after(() => rmSync(scenarios, { recursive: true, force: true }));
  writeFileSync(join(scenarios, "index.json5"), `{ defaults: { outputFolder: "~/current", type: "png" }, scenarios: [] }`);
  const program = await started(t, { program: makersProbe, env: { LUMISORIA_SCENARIOS: scenarios } });
  assert.equal((await command(program, "probe_choose_path", { path: ["Shot", "Take Current"] })).value, true);
  const file = join(program.home, "work", "current", "Screenshot - Lumisoria - .png");
  await waitFor("the picture", () => existsSync(file) && readFileSync(file).length > 0, { timeout: 60000, every: 250 });
  // Written whole, then left alone: a PNG with its size in its header.
  await waitFor("the whole file", () => readFileSync(file).subarray(-8, -4).toString("latin1") === "IEND", { timeout: 30000 });
  const bytes = readFileSync(file);
  assert.equal(bytes.toString("latin1", 1, 4), "PNG");
  const [width, height] = [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
  const view = await program.run("return [window.innerWidth, window.innerHeight]");
  assert.deepEqual([width, height], view, "the whole view at its own size, without a frame");
  assert.deepEqual((await command(program, "probe_messages")).value, []);
});

test("a run that takes nothing and a staging failure outside a run are told in dialogs", async (t) => {
  const scenarios = mkdtempSync(join(tmpdir(), "lumisoria-scenarios-"));
  t.after(() => rmSync(scenarios, { recursive: true, force: true }));
  writeFileSync(join(scenarios, "index.json5"), `{ defaults: { platforms: ["linux"] }, scenarios: [] }`);
  const program = await started(t, { program: makersProbe, env: { LUMISORIA_SCENARIOS: scenarios } });
  const told = async () => (await command(program, "probe_messages")).value.map((each) => each.title);
  assert.equal((await command(program, "probe_choose_path", { path: ["Shot", "Scenarios", "Take All"] })).value, true);
  await waitFor("No scenarios", async () => (await told()).includes("No scenarios"));
  const windows = (await command(program, "probe_windows")).value;
  assert.ok(!windows.labels.some((label) => label.startsWith("screenshot-")), JSON.stringify(windows.labels));

  const reply = await command(program, "take_screenshot", { error: "staged badly" });
  assert.notEqual(reply.status, 200);
  assert.equal(reply.value, "staged badly", "the command fails with the page's text");
  await waitFor("the staging failure", async () => (await told()).includes("staged badly"));
  const unowed = await command(program, "take_screenshot", {});
  assert.equal(unowed.value, "not a shot's window");
  for (const args of [{ crop: [1, 2] }, { titleBar: ["red", 0, 0] }, { marks: [[1, 2, 3]] }, { error: 5 }]) {
    const refused = await command(program, "take_screenshot", args);
    assert.notEqual(refused.status, 200, JSON.stringify(args));
    assert.match(refused.value, /invalid args/, JSON.stringify(args));
  }
});

test("the ordinary build has neither a Shot nor a Dev menu", async (t) => {
  const program = await started(t, { program: probeProgram });
  const { labels } = (await command(program, "probe_menu")).value;
  assert.ok(labels.length >= 4, JSON.stringify(labels));
  assert.ok(!labels.some((label) => /^_?(Shot|Dev)$/.test(label)), JSON.stringify(labels));
  assert.equal((await command(program, "probe_choose_path", { path: ["Shot", "Scenarios", "Take All"] })).value, false);
});

// A long document whose heading lies far below the first screen.
const longDocument = [
  ...Array.from({ length: 60 }, (_, at) => `Filler paragraph ${at + 1}.`),
  "## Usage notes",
  "Here the marked word ends the caret's text.",
  ...Array.from({ length: 60 }, (_, at) => `Closing paragraph ${at + 1}.`),
].join("\n\n");

// Opens the preview of one scenario on the long document; gives a reader of the preview's page.
async function preview(t, scenario, windowSize = [900, 700]) {
  const scenarios = mkdtempSync(join(tmpdir(), "lumisoria-scenarios-"));
  t.after(() => rmSync(scenarios, { recursive: true, force: true }));
  const defaults = { platforms: ["linux"], locales: ["en"], themes: ["light"], windowSize, preview: { scenario: scenario.name } };
  writeFileSync(join(scenarios, "index.json5"), JSON.stringify({ defaults, scenarios: [{ document: "~/long.md", ...scenario }] }));
  const program = await started(t, { program: makersProbe, env: { LUMISORIA_SCENARIOS: scenarios } });
  writeFileSync(join(program.home, "work", "long.md"), longDocument);
  const labels = async () => (await command(program, "probe_windows")).value.labels;
  await command(program, "probe_choose", { id: "preview" });
  let label;
  await waitFor("the preview window", async () => (label = (await labels()).find((each) => each !== "main")) !== undefined, {
    timeout: 60000,
  });
  // Scripts give JSON text: the probe hands back what the page's script returns.
  return async (script) => {
    const value = (await command(program, "probe_eval", { label, script })).value;
    return typeof value === "string" && value.startsWith("{") ? JSON.parse(value) : null;
  };
}

test("a preview stages its scene: scrolled to the heading, the caret drawn after the scene's text, the crop and markers drawn", async (t) => {
  const read = await preview(t, {
    name: "Staged",
    scrollTo: "Usage notes",
    scrollBy: 10,
    caret: { after: "the marked word", show: true },
    crop: [100, 50, 200, 100],
    marks: [{ at: [-10, 20], number: 7 }],
  });
  // Read in the page: the heading's line and the drawn caret, against the scroller's top.
  const staged = `(() => {
    const caret = document.querySelector(".shot-caret");
    const heading = [...document.querySelectorAll(".cm-line")].find((line) => line.textContent.includes("Usage notes"));
    const marked = [...document.querySelectorAll(".cm-line")].find((line) => line.textContent.includes("the marked word"));
    const scroller = document.querySelector(".cm-scroller");
    const crop = document.querySelector(".shot-crop");
    const mark = document.querySelector(".shot-mark");
    if (!caret || !heading || !marked || !scroller || !crop || !mark) return null;
    const content = document.querySelector(".cm-content").getBoundingClientRect();
    const box = (element) => {
      const { left, top, right, bottom, width } = element.getBoundingClientRect();
      return { left, top, right, bottom, width };
    };
    return JSON.stringify({ heading: box(heading).top, content: content.top, scroller: box(scroller).top,
             caret: box(caret), marked: box(marked), crop: box(crop), mark: { ...box(mark), text: mark.textContent.trim() },
             width: window.innerWidth, shot: document.documentElement.classList.contains("is-shot") });
  })()`;
  const state = await waitFor("the staged page", () => read(staged), { timeout: 60000, every: 250 });
  assert.equal(state.shot, true, "a scene with a caret hides the page's own caret");
  assert.ok(state.content < state.scroller - 500, `scrolled far down: ${JSON.stringify(state)}`);
  // The heading sits at the top; the caret stands on the text's line, after its start.
  assert.ok(Math.abs(state.heading - state.scroller) < 120, JSON.stringify(state));
  assert.ok(state.caret.top >= state.marked.top - 1 && state.caret.bottom <= state.marked.bottom + 1, JSON.stringify(state));
  assert.ok(state.caret.width >= 1.5 && state.caret.left > state.marked.left, JSON.stringify(state));
  // A preview draws its crop and markers instead of asking for pictures.
  const { left, top, width, bottom } = state.crop;
  assert.deepEqual([left, top, width, bottom - top], [100, 50, 200, 100]);
  assert.deepEqual(
    [state.mark.left + state.mark.width / 2, state.mark.top + 20, state.mark.width, state.mark.text],
    [state.width - 10, 20, 40, "7"],
  );
});

test("a preview focuses the scene's element and opens its menu with the item hovered, kept open when the window loses focus", async (t) => {
  const read = await preview(t, { name: "Menu", focus: ".cm-editor", open: ".button.open", hover: "Open", crop: ".popover" });
  const opened = `(() => {
    const popover = document.querySelector(".popover");
    const item = popover && [...popover.querySelectorAll(".item")].find((each) => each.textContent.includes("Open"));
    if (!item) return null;
    const crop = document.querySelector(".shot-crop");
    if (!crop) return null;
    const rounded = (element) => parseFloat(getComputedStyle(element).borderTopLeftRadius);
    return JSON.stringify({ hovered: item.classList.contains("highlighted"), focused: document.activeElement?.className ?? "",
      corners: [rounded(popover), rounded(crop)],
      expanded: document.querySelector(".button.open").getAttribute("aria-expanded") });
  })()`;
  const state = await waitFor("the open menu", async () => (await read(opened))?.hovered && (await read(opened)), {
    timeout: 60000,
    every: 250,
  });
  assert.equal(state.expanded, "true");
  // The crop follows the menu's rounded corners, a pixel wider.
  assert.ok(state.corners[0] > 0, JSON.stringify(state));
  assert.equal(state.corners[1], state.corners[0] + 1, JSON.stringify(state));
  assert.match(state.focused, /\bcm-content\b/, "the editor's text has the focus");
  // A screenshot window is seldom the focused one: losing the focus leaves the menu open.
  await read(`(() => { window.dispatchEvent(new Event("blur")); return "{}"; })()`);
  assert.equal((await read(opened))?.expanded, "true");
});

test("a preview drags a block by its handle and holds it, the handle's dots moving with the pointer", async (t) => {
  const read = await preview(t, {
    name: "Drag",
    scrollTo: "Usage notes",
    drag: { from: { text: "the marked word" }, by: [0, -30], cursor: false },
  });
  const held = `(() => {
    const copy = document.querySelector(".shot-held");
    if (!copy) return null;
    return JSON.stringify({ dragging: document.documentElement.classList.contains("is-dragging"), moved: copy.style.translate });
  })()`;
  // The dots move down with the pointer only, to the drag's end.
  const state = await waitFor("the held block", async () => (await read(held))?.moved === "0px 30px" && (await read(held)), {
    timeout: 60000,
    every: 250,
  });
  assert.equal(state.dragging, true, "the block drag started and is not dropped");
});

// Staging steps that fail: the run is told the step's message instead of getting a picture.
const failures = [
  ["a heading path that is not there", { scrollTo: ["Usage notes", "Usage notes"] }, "Heading not found: Usage notes → Usage notes"],
  ["a preset the program does not have", { appearance: { toolbar: "neon" } }, "Unknown preset: neon"],
  // The text runs on below its scroller's bottom edge.
  ["a control to open that is not there", { open: ".nothing" }, "Nothing to open: .nothing"],
  [
    "a drag with the cursor this build cannot draw",
    { scrollTo: "Usage notes", drag: { from: { text: "the marked word" } } },
    "Command shot_cursor not found",
  ],
  ["a crop cut off by its scroller", { crop: ".cm-content" }, ".cm-content is cut off at the bottom by "],
  [
    "toolbar strips this build cannot picture",
    { toolbars: [{ toolbar: "bold", active: { bold: true } }, { colors: "vivid" }] },
    "Command shot_part not found",
  ],
];
for (const [what, scene, message] of failures) {
  test(`a staging step that fails tells the run its message instead of a picture: ${what}`, async (t) => {
    const scenarios = mkdtempSync(join(tmpdir(), "lumisoria-scenarios-"));
    t.after(() => rmSync(scenarios, { recursive: true, force: true }));
    const defaults = { platforms: ["linux"], locales: ["en"], themes: ["light"], outputFolder: "~/shots" };
    const scenario = { name: "Failing", document: "~/long.md", ...scene };
    writeFileSync(join(scenarios, "index.json5"), JSON.stringify({ defaults, scenarios: [scenario] }));
    const program = await started(t, { program: makersProbe, env: { LUMISORIA_SCENARIOS: scenarios } });
    writeFileSync(join(program.home, "work", "long.md"), longDocument);
    assert.equal((await command(program, "probe_choose_path", { path: ["Shot", "Scenarios", "Take All"] })).value, true);
    const told = async () => JSON.stringify((await command(program, "probe_messages")).value);
    await waitFor("the failure", async () => (await told()).includes(message), { timeout: 120000, every: 250 });
    assert.equal(existsSync(join(program.home, "work", "shots")), false, "nothing written");
  });
}
