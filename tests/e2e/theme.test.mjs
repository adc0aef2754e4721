// The theme in the real program: the desktop's colour scheme (GSettings, read from a keyfile in
// the test's own home) turns the page, the toolbar and the native title bar dark in the colours of
// the theme's tokens, at start and while the program runs; a document in the dark text theme is
// drawn dark in a light window; a task box exported to PDF takes the paper's colours.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { englishLocale, removeHome, saveCopy, startProgram, visibleWindows, waitFor } from "./harness.mjs";

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();
// Screenshots and drawn pages of this file.
const scratch = mkdtempSync(join(tmpdir(), "lumisoria-theme-"));
test.after(() => rmSync(scratch, { recursive: true, force: true }));

// A file of the work folder, given to the program to open.
function fileIn(home, name, text) {
  const path = join(home, "work", name);
  writeFileSync(path, text);
  return [path];
}

const lightDesktop = { env: englishLocale, prepare: fileIn };
// The desktop's colour scheme as GSettings gives it to the program, from the home's keyfile.
function setScheme(home, scheme) {
  const folder = join(home, "config", "glib-2.0", "settings");
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, "keyfile"), `[org/gnome/desktop/interface]\ncolor-scheme='${scheme}'\n`);
}
const desktopIn = (scheme) => ({
  env: { ...englishLocale, GSETTINGS_BACKEND: "keyfile" },
  prepare(home, name, text) {
    setScheme(home, scheme);
    return fileIn(home, name, text);
  },
});
const darkDesktop = desktopIn("prefer-dark");

async function startOn(t, name, text, desktop = darkDesktop) {
  const program = await startProgram({ env: desktop.env, prepare: (home) => desktop.prepare(home, name, text) });
  t.after(() => program.stop());
  await waitFor("the text drawn", async () =>
    (await program.run("return document.querySelector('.cm-content')?.innerText ?? ''")).includes("Harbour"),
  );
  const [id] = await waitFor("the window", () => (visibleWindows(name).length === 1 ? visibleWindows(name) : null));
  return { program, id };
}

// A token's colour as the page resolves it, read back through a canvas as [r, g, b].
function tokenColour(program, token, within = "html") {
  return program.run(
    `const [token, within] = arguments;
     const probe = document.createElement("div");
     probe.style.cssText = "position: absolute; width: 1px; height: 1px; background: var(" + token + ");";
     document.querySelector(within).append(probe);
     const colour = getComputedStyle(probe).backgroundColor;
     probe.remove();
     const context = document.createElement("canvas").getContext("2d");
     context.fillStyle = colour;
     context.fillRect(0, 0, 1, 1);
     return [...context.getImageData(0, 0, 1, 1).data.slice(0, 3)];`,
    token,
    within,
  );
}

// The screen's pixel at a point, from a screenshot of the whole screen.
function screenPixels(points) {
  const shot = join(scratch, "screen.png");
  execFileSync("import", ["-window", "root", shot]);
  return points.map(([x, y]) => {
    const text = execFileSync("convert", [shot, "-crop", `1x1+${x}+${y}`, "+repage", "-depth", "8", "txt:-"], { encoding: "utf8" });
    return [.../\((\d+),(\d+),(\d+)/.exec(text).slice(1, 4)].map(Number);
  });
}

// Where an element of the page lies on the screen, as its centre.
async function onScreen(program, id, selector) {
  const box = await program.run(
    `const box = document.querySelector(arguments[0]).getBoundingClientRect();
     return { x: box.left + box.width / 2, bottom: box.bottom, inner: window.innerHeight };`,
    selector,
  );
  const geometry = xdotool("getwindowgeometry", "--shell", id);
  const x = Number(/X=(-?\d+)/.exec(geometry)[1]);
  const y = Number(/Y=(-?\d+)/.exec(geometry)[1]);
  const height = Number(/HEIGHT=(\d+)/.exec(geometry)[1]);
  // The page fills the bottom of the window; the title bar sits above it.
  const pageTop = y + height - box.inner;
  return { x: Math.round(x + box.x), bottom: Math.round(pageTop + box.bottom), pageTop, windowTop: y };
}

const near = (one, other) => one.every((value, index) => Math.abs(value - other[index]) <= 2);

// Shows the menu bar with a tap of Alt: without a window manager GTK draws no title bar here, and
// the menu bar is painted in the title bar's colour by the same rule. Gives the toolbar's place
// with the bar shown.
async function showMenuBar(program, id) {
  const bar = await onScreen(program, id, ".toolbar");
  xdotool("windowfocus", "--sync", id);
  xdotool("key", "alt");
  await waitFor("the menu bar shown", async () => (await onScreen(program, id, ".toolbar")).pageTop > bar.pageTop, { timeout: 15000 });
  return onScreen(program, id, ".toolbar");
}

// Asserts that the screen shows the colours at the points; the native side paints what the page
// sent on a later frame, so the screen is looked at until it does.
async function assertShown(what, points, expected) {
  const matches = (seen) => seen.map((pixel, index) => near(pixel, expected[index]));
  const pixels = await waitFor(
    what,
    () => {
      const seen = screenPixels(points);
      return matches(seen).every(Boolean) ? seen : null;
    },
    { timeout: 30000, every: 500 },
  ).catch(() => screenPixels(points));
  assert.deepEqual(
    matches(pixels),
    expected.map(() => true),
    `${what}: seen ${pixels.join(" | ")}; tokens ${expected.join(" | ")}`,
  );
}

// Beside the text, on the page; on the toolbar; on the title bar (with the menu bar shown).
// The page point is in the middle of the editor, below the short text: the sidebars beside it
// have colours of their own.
const pagePoint = async (program, id, place) => [(await onScreen(program, id, ".cm-scroller")).x, place.bottom + 300];
const toolbarPoint = (place) => [place.x + 200, place.bottom - 3];
const titleBarPoint = (place) => [place.x + 300, Math.round((place.windowTop + place.pageTop) / 2)];

test(
  "with the desktop in its dark colour scheme the page, the toolbar and the title bar are drawn dark in the tokens' colours",
  { timeout: 180000 },
  async (t) => {
    const { program, id } = await startOn(t, "dark.md", "# Harbour\n\nThe boats came in late.\n");
    await waitFor("the dark theme shown", () =>
      program.run("return matchMedia('(prefers-color-scheme: dark)').matches && !document.documentElement.hasAttribute('data-switching')"),
    );
    const page = await tokenColour(program, "--color--background--primary");
    const toolbar = await tokenColour(program, "--color--toolbar", ".toolbar");
    // The dark page of the original tones: lightness 0.19 without chroma.
    assert.ok(page.every((value) => value < 40) && page[0] === page[1] && page[1] === page[2], String(page));
    const shown = await showMenuBar(program, id);
    await assertShown(
      "the dark window",
      [await pagePoint(program, id, shown), toolbarPoint(shown), titleBarPoint(shown)],
      [page, toolbar, page],
    );
  },
);

test("the desktop turning dark while the program runs repaints the page and the title bar", { timeout: 180000 }, async (t) => {
  const { program, id } = await startOn(t, "live.md", "# Harbour\n\nMorning.\n", desktopIn("default"));
  const shown = await showMenuBar(program, id);
  assert.deepEqual(await tokenColour(program, "--color--background--primary"), [255, 255, 255]);
  setScheme(program.home, "prefer-dark");
  await waitFor("the page dark", () => program.run("return matchMedia('(prefers-color-scheme: dark)').matches"), { timeout: 30000 });
  const dark = await tokenColour(program, "--color--background--primary");
  await assertShown("the window repainted dark", [await pagePoint(program, id, shown), titleBarPoint(shown)], [dark, dark]);
});

test(
  "a document drawn in the dark text theme in a light window shows the dark page beside the light toolbar",
  { timeout: 240000 },
  async (t) => {
    const program = await startStored(
      t,
      { "editor.settings": { text: { theme: "dark" } } },
      "night.md",
      "# Harbour\n\nLate boats.\n",
      lightDesktop,
    );
    await waitFor("the editor in the dark text theme", () =>
      program.run("return document.querySelector('.editor')?.classList.contains('text-dark') === true"),
    );
    const [id] = await waitFor("the window", () => (visibleWindows("night.md").length === 1 ? visibleWindows("night.md") : null));
    const page = await tokenColour(program, "--color--background--primary", ".editor");
    const toolbar = await tokenColour(program, "--color--toolbar", ".toolbar");
    assert.ok(page.every((value) => value < 40) && toolbar.every((value) => value > 240), `${page} ${toolbar}`);
    const bar = await onScreen(program, id, ".toolbar");
    await assertShown("the text theme", [await pagePoint(program, id, bar), toolbarPoint(bar)], [page, toolbar]);
  },
);

// The program on a file after a first start stored these settings in its local storage.
async function startStored(t, stored, name, text, desktop) {
  const first = await startProgram({ env: desktop.env, keepHome: true, prepare: (home) => desktop.prepare(home, name, text) });
  let program = null;
  t.after(async () => {
    await program?.stop();
    await removeHome(first.home);
  });
  await waitFor("the page", () => first.run("return document.querySelector('.cm-content') !== null"));
  await first.run("for (const [key, value] of Object.entries(arguments[0])) localStorage.setItem(key, JSON.stringify(value));", stored);
  await first.stop();
  program = await startProgram({ env: desktop.env, home: first.home, keepHome: true, prepare: (home) => [join(home, "work", name)] });
  return program;
}

const tasks = "# Harbour\n\n- [ ] ropes\n- [x] sails\n";

// How many pixels of a PDF's first page, drawn at 200 dpi, have each colour.
function pdfColours(path) {
  execFileSync("pdftoppm", ["-png", "-r", "200", "-f", "1", "-l", "1", "-singlefile", path, join(scratch, "page")]);
  const histogram = execFileSync("convert", [join(scratch, "page.png"), "-depth", "8", "-format", "%c", "histogram:info:-"], {
    encoding: "utf8",
    maxBuffer: 64 << 20,
  });
  return Object.fromEntries(
    [...histogram.matchAll(/^\s*(\d+):.*?(#[0-9A-F]{6})/gim)].map(([, count, hex]) => [hex.toLowerCase(), Number(count)]),
  );
}

test("task boxes exported to PDF from a dark window take the paper's secondary text and accent colours", { timeout: 240000 }, async (t) => {
  // A chosen accent, so the ticked box shows whose colour it takes.
  const program = await startStored(t, { "app.settings": { appearance: { accent: "#cc3300" } } }, "tasks.md", tasks, darkDesktop);
  await waitFor("the tasks with the accent, dark", () =>
    program.run(
      `return document.documentElement.style.getPropertyValue('--accent') === '#cc3300'
         && matchMedia('(prefers-color-scheme: dark)').matches
         && (document.querySelector('.cm-content')?.innerText ?? '').includes('sails')`,
    ),
  );
  const copy = join(program.home, "work", "tasks.pdf");
  await saveCopy(program, "tasks.md", copy);
  const colours = pdfColours(copy);
  const most = JSON.stringify(
    Object.entries(colours)
      .sort((a, b) => b[1] - a[1])
      .slice(0, 8),
  );
  // The ring in the light secondary text (not the dark theme's #777777), the tick's disc in the accent.
  assert.ok((colours["#999999"] ?? 0) > 20, most);
  assert.ok((colours["#cc3300"] ?? 0) > 100, most);
  assert.equal(colours["#777777"] ?? 0, 0, most);
});

test(
  "choosing the dark theme and a dark preset in the settings sidebar repaints the title bar in the preset's colour",
  { timeout: 240000 },
  async (t) => {
    const { program, id } = await startOn(t, "harbour.md", "# Harbour\n\nBoats.\n", lightDesktop);
    await waitFor("the settings button", () => program.run("return document.querySelector('.toolbar .button.settings') !== null"));
    await program.run(
      "document.querySelector('.toolbar .button.settings').dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, button: 0 }))",
    );
    const theme = ".sidebar.settings.shown .param[data-key='app.appearance.theme']";
    await waitFor("the settings sidebar", () =>
      program.run(`return document.querySelector("${theme} .choice[aria-label='Dark']") !== null`),
    );
    await program.run(`document.querySelector("${theme} .choice[aria-label='Dark']").click()`);
    await waitFor("the dark theme", () => program.run("return document.documentElement.dataset.theme === 'dark'"));
    const original = await tokenColour(program, "--color--background--primary");
    await program.run("document.querySelector('.sidebar.settings .group.tones .param[data-key=\"preset-tones\"] .select').click()");
    await waitFor("the tones presets", () =>
      program.run("return [...document.querySelectorAll('.popover .item')].some((item) => item.textContent.trim() === 'Midnight')"),
    );
    await program.run("[...document.querySelectorAll('.popover .item')].find((item) => item.textContent.trim() === 'Midnight').click()");
    await waitFor("the preset stored", async () =>
      (await program.run("return localStorage.getItem('app.settings')"))?.includes('"midnight"'),
    );
    const token = await program.run(
      "return document.documentElement.getAttribute('data-title-bar') === 'sidebar' ? '--color--toolbar-gradient' : '--color--background--primary'",
    );
    const bar = await tokenColour(program, token);
    assert.notDeepEqual(await tokenColour(program, "--color--background--primary"), original, "the preset changes the tones");
    const shown = await showMenuBar(program, id);
    await assertShown("the title bar in the preset's colour", [titleBarPoint(shown)], [bar]);
  },
);
