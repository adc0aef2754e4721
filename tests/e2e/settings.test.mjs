import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import {
  command,
  openMenuByKey,
  probeProgram,
  programWindows,
  removeHome,
  startOnFile,
  startProgram,
  visibleWindows,
  waitFor,
} from "./harness.mjs";

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();

const language = { LANGUAGE: "en", LANG: "C.UTF-8", LC_ALL: "" };
const evaluate = async (program, label, script) => (await command(program, "probe_eval", { label, script })).value;

test("a setting changed in one window reaches another live and survives a restart", async (t) => {
  let program = await startProgram({ program: probeProgram, env: language, keepHome: true });
  const home = program.home;
  t.after(async () => {
    await program.stop();
    await removeHome(home);
  });
  await waitFor("the page", () => program.run("return document.documentElement.lang === 'en'"));

  await command(program, "open_window");
  await waitFor("the second page", async () => (await evaluate(program, "document-1", "document.documentElement.lang")) === "en");
  // Shown, the second window takes the focus, and "main" losing it closes an open menu: the menu
  // below opens only after that.
  await waitFor("the second window shown", () => programWindows().length === 2);

  // The user picks German in the settings sidebar of "main".
  await waitFor("the settings button", () => program.run("return document.querySelector('.toolbar .button.settings') !== null"));
  await program.run(
    "document.querySelector('.toolbar .button.settings').dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, button: 0 }))",
  );
  await waitFor("the settings sidebar", () =>
    program.run("return document.querySelector('.sidebar.settings.shown .dropdown.language') !== null"),
  );
  await program.run("document.querySelector('.sidebar.settings .dropdown.language').click()");
  await waitFor("the language menu", () =>
    program.run("return [...document.querySelectorAll('.popover .item')].some((item) => item.textContent.includes('Deutsch'))"),
  );
  await program.run("[...document.querySelectorAll('.popover .item')].find((item) => item.textContent.includes('Deutsch')).click()");
  const record = { appearance: { language: "de" } };
  await waitFor("the window that chose it in German", () => program.run("return document.documentElement.lang === 'de'"));
  await waitFor(
    "the second window to follow",
    async () => (await evaluate(program, "document-1", "document.documentElement.lang")) === "de",
  );

  await program.stop();
  program = await startProgram({ program: probeProgram, env: language, home, keepHome: true });
  await waitFor("the restarted page in German", () => program.run("return document.documentElement.lang === 'de'"));
  assert.deepEqual(JSON.parse(await program.run("return localStorage.getItem('app.settings')")), record);
});

test("File ▸ Settings…, reached by its access keys, shows the settings sidebar and hides it again", { timeout: 120000 }, async (t) => {
  const program = await startOnFile(t, "notes.md", "# Notes\n\nThe morning.\n");
  const [id] = await waitFor("the window", () => (visibleWindows("notes.md").length === 1 ? visibleWindows("notes.md") : null));
  const isShown = () => program.run("return document.querySelector('.sidebar.settings.shown .section.appearance') !== null");
  await waitFor("the editor", () => program.run("return document.querySelector('.cm-content') !== null"));
  for (const shown of [true, false]) {
    // The key goes to the menu only once its list is on screen, and not while the last one closes.
    await openMenuByKey(program, id, "alt+f");
    xdotool("key", "t");
    await waitFor(shown ? "the settings sidebar shown" : "the settings sidebar hidden", async () => (await isShown()) === shown);
  }
});

test(
  "the settings sidebar draws its row names in the label tone and a ticked check's name in the primary text",
  { timeout: 120000 },
  async (t) => {
    const program = await startOnFile(t, "tones.md", "# Tones\n\nText.\n");
    await waitFor("the settings button", () => program.run("return document.querySelector('.toolbar .button.settings') !== null"), {
      timeout: 60000,
    });
    await program.run(
      "document.querySelector('.toolbar .button.settings').dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, button: 0 }))",
    );
    await waitFor(
      "the settings rows",
      () => program.run("return document.querySelector('.sidebar.settings.shown .param.check.checked .name') !== null"),
      {
        timeout: 60000,
      },
    );
    // The tokens as the web view resolves them in the sidebar, read from plain elements without fallbacks.
    const tones = await program.run(`
    const sidebar = document.querySelector('.sidebar.settings');
    const toneOf = (token) => {
      const probe = document.createElement('span');
      probe.style.color = 'var(' + token + ')';
      sidebar.append(probe);
      const color = getComputedStyle(probe).color;
      probe.remove();
      return color;
    };
    const colorOf = (selector) => getComputedStyle(sidebar.querySelector(selector)).color;
    return {
      label: toneOf('--color--text--label'),
      primary: toneOf('--color--text--primary'),
      name: colorOf('.param.number .name'),
      checked: colorOf('.param.check.checked .name'),
    };`);
    assert.notEqual(tones.label, tones.primary, "the two tones differ");
    assert.equal(tones.name, tones.label, "a row's name");
    assert.equal(tones.checked, tones.primary, "a ticked check's name");
  },
);
