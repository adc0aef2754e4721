// Updates in the real program against a loopback release endpoint, which only the test switch
// LUMISORIA_UPDATE_TEST_ORIGIN lets the program reach.
import { test } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { command, englishLocale, removeHome, startProgram, storeLocally, waitFor } from "./harness.mjs";

const release = { version: "1.0.1", releasedAt: "2026-12-20T09:00:00Z" };

async function releaseServer(t) {
  const asked = [];
  const server = createServer((request, reply) => {
    asked.push({ url: request.url, agent: request.headers["user-agent"] });
    if (request.url !== "/api/releases/latest") return reply.writeHead(404).end();
    reply.writeHead(200, { "content-type": "application/json" }).end(JSON.stringify(release));
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  t.after(() => server.close());
  return { origin: `http://127.0.0.1:${server.address().port}`, asked };
}

test("with automatic checking on, the update thread finds the newer release the endpoint announces, and a user's check answers newer", async (t) => {
  const { origin, asked } = await releaseServer(t);
  const program = await startProgram({
    env: { ...englishLocale, LUMISORIA_UPDATE_TEST_ORIGIN: origin },
    prepare: (home) => storeLocally(home, { "app.settings": { about: { updates: true } } }),
  });
  t.after(() => program.stop());
  // The update thread's first check comes 10 s after the start.
  await waitFor("the announced release", async () => (await command(program, "new_version")).value?.version === "1.0.1", {
    timeout: 60000,
  });
  assert.deepEqual((await command(program, "new_version")).value, release);
  assert.deepEqual(asked[0], { url: "/api/releases/latest", agent: "Lumisoria/1.0.0" });
  assert.deepEqual((await command(program, "check_update")).value, "newer");
  // This build has no package kind: it announces, and an update fails at once.
  assert.equal((await command(program, "can_update")).value, false);
  assert.equal((await command(program, "update_app")).value, null);
  assert.deepEqual((await command(program, "update_progress")).value, { state: "failed", version: null });
});

test(
  "a newer release waits in the settings sidebar with a dot on its button, and once skipped stays quiet after a restart",
  { timeout: 300000 },
  async (t) => {
    const { origin } = await releaseServer(t);
    const env = { ...englishLocale, LUMISORIA_UPDATE_TEST_ORIGIN: origin };
    let program = await startProgram({
      env,
      keepHome: true,
      // The dot shows while no right sidebar does, and the format sidebar shows at first.
      prepare: (home) => storeLocally(home, { "app.settings": { about: { updates: true } }, "format.isShown": false }),
    });
    const home = program.home;
    t.after(async () => {
      await program.stop();
      await removeHome(home);
    });
    const isDotted = () => program.run("return document.querySelector('.toolbar .button.settings.dotted') !== null");
    const updateText = () => program.run("return document.querySelector('.sidebar.settings .section.update')?.textContent ?? null");
    const isShown = () => program.run("return document.querySelector('.sidebar.settings.shown') !== null");
    const toggleSettings = () =>
      program.run(
        "document.querySelector('.toolbar .button.settings').dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, button: 0 }))",
      );
    const latestRow = () =>
      program.run("return document.querySelector('.sidebar.settings .section.about [data-key=latest]')?.textContent ?? null");

    // The update thread's first check comes 10 s after the start; the sidebar is hidden meanwhile.
    await waitFor("the dot on the settings button", isDotted, { timeout: 60000 });
    await toggleSettings();
    await waitFor("the settings sidebar", isShown);
    const text = await waitFor("the Update section", updateText);
    assert.match(text, /A new version 1\.0\.1 from .+ is available\./);
    assert.match(text, /Your current version is 1\.0\.0/);
    await waitFor("the dot gone while the sidebar shows", async () => !(await isDotted()));

    await program.run(
      "[...document.querySelectorAll('.sidebar.settings .section.update button')].find((button) => button.textContent.trim() === 'Skip').click()",
    );
    await waitFor("the Update section gone", async () => (await updateText()) === null);
    assert.equal(await program.run("return localStorage.getItem('update.quiet')"), '"1.0.1"');
    // The skipped release is the latest version of the About section.
    await program.run("document.querySelector('.sidebar.settings .section.about .header .press').click()");
    await waitFor("the latest version in About", async () => /1\.0\.1/.test((await latestRow()) ?? ""));
    await toggleSettings();
    await waitFor("the settings sidebar hidden", async () => !(await isShown()));
    assert.equal(await isDotted(), false);

    await program.stop();
    program = await startProgram({ env, home, keepHome: true });
    // The restarted window holds the release again (its About section, remembered open, lists it
    // once the sidebar shows) and keeps it quiet: no Update section, and no dot once it hides.
    await waitFor("the settings button after the restart", () =>
      program.run("return document.querySelector('.toolbar .button.settings') !== null"),
    );
    await toggleSettings();
    await waitFor("the settings sidebar after the restart", isShown);
    await waitFor("the release announced again", async () => /1\.0\.1/.test((await latestRow()) ?? ""), { timeout: 60000 });
    assert.equal(await updateText(), null);
    await toggleSettings();
    await waitFor("the settings sidebar hidden after the restart", async () => !(await isShown()));
    assert.equal(await isDotted(), false);
  },
);

test(
  "a release found by the user's check is quiet at once, and showing the settings sidebar again asks the endpoint again",
  { timeout: 180000 },
  async (t) => {
    const { origin, asked } = await releaseServer(t);
    const program = await startProgram({ env: { ...englishLocale, LUMISORIA_UPDATE_TEST_ORIGIN: origin } });
    t.after(() => program.stop());
    const toggleSettings = () =>
      program.run(
        "document.querySelector('.toolbar .button.settings').dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, button: 0 }))",
      );
    const isShown = () => program.run("return document.querySelector('.sidebar.settings.shown') !== null");
    const aboutText = () => program.run("return document.querySelector('.sidebar.settings .section.about')?.textContent ?? ''");

    await waitFor("the settings button", () => program.run("return document.querySelector('.toolbar .button.settings') !== null"), {
      timeout: 60000,
    });
    await toggleSettings();
    await waitFor("the settings sidebar", isShown);
    // A sidebar shown before the window's first paint makes its content just after it.
    await waitFor("the About section's header", () =>
      program.run("return document.querySelector('.sidebar.settings .section.about .header .press') !== null"),
    );
    await program.run("document.querySelector('.sidebar.settings .section.about .header .press').click()");
    await waitFor("the About section's check", async () => (await aboutText()).includes("Check Now"));
    // Automatic checking is off: nothing has asked the endpoint yet.
    assert.equal(asked.length, 0);
    await program.run(
      "[...document.querySelectorAll('.sidebar.settings .section.about button')].find((button) => button.textContent.includes('Check Now')).click()",
    );
    // Asked for, the release is quiet: the About section lists it, no Update section and no dot.
    await waitFor("the latest version in About", async () => /Latest Version\s*1\.0\.1/.test(await aboutText()));
    assert.equal(asked.length, 1);
    assert.equal(await program.run("return localStorage.getItem('update.quiet')"), '"1.0.1"');
    assert.equal(await program.run("return document.querySelector('.sidebar.settings .section.update') === null"), true);

    await toggleSettings();
    await waitFor("the settings sidebar hidden", async () => !(await isShown()));
    assert.equal(await program.run("return document.querySelector('.toolbar .button.settings.dotted') === null"), true);
    await toggleSettings();
    await waitFor("the endpoint asked again on showing", () => asked.length === 2);
  },
);
