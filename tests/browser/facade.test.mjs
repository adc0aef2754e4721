import { test } from "node:test";
import assert from "node:assert/strict";
import { acceptTerms, bundleModule, launchBrowser, serveBuild } from "./harness.mjs";

const facadeBundle = () => bundleModule("web/platform/index.ts", "facade");

// Opens the built page in a plain tab, recording every request that would reach the program.
async function openPlain(t) {
  const [site, browser, facade] = await Promise.all([serveBuild(), launchBrowser(), facadeBundle()]);
  t.after(async () => {
    await browser.close();
    await site.close();
  });
  const page = await browser.newPage();
  await acceptTerms(page);
  const native = [];
  const failures = [];
  page.on("request", (request) => {
    const address = request.url();
    if (address.startsWith("lumisoria:") || address.includes("__cmd")) native.push(address);
  });
  page.on("pageerror", (error) => failures.push(error.message));
  await page.route("**/__test/facade.js", (route) => route.fulfill({ body: facade, contentType: "text/javascript" }));
  await page.goto(site.url);
  await page.waitForSelector("#app .app > .main > .body", { state: "attached" });
  return { page, native, failures };
}

test("the browser fallback mounts the interface without a native request", async (t) => {
  const { page, native, failures } = await openPlain(t);
  // Every request the start makes has been made once the network is quiet.
  await page.waitForLoadState("networkidle");
  assert.deepEqual(failures, []);
  assert.deepEqual(native, []);
  assert.equal(await page.evaluate(() => typeof window.__LUMISORIA__), "undefined");
  assert.ok(await page.evaluate(() => document.documentElement.classList.contains("linux")));
});

test("the browser facade reports full screen once, as false, and makes no native request", async (t) => {
  const { page, native } = await openPlain(t);
  const answer = await page.evaluate(async () => {
    const { default: platform } = await import("/__test/facade.js");
    const seen = [];
    await platform.onFullscreen((value) => seen.push(value));
    await platform.onFileOpen(() => seen.push("opened"));
    await new Promise((done) => setTimeout(done, 200));
    return { isApp: platform.isApp, seen, languages: await platform.systemLanguages() };
  });
  assert.deepEqual(answer.seen, [false]);
  assert.equal(answer.isApp, false);
  assert.deepEqual(answer.languages, await page.evaluate(() => [...navigator.languages]));
  assert.deepEqual(native, []);
});

test("the page shows no context menu outside inputs and selections", async (t) => {
  const { page } = await openPlain(t);
  const shown = await page.evaluate(() => {
    const input = document.createElement("input");
    const area = document.createElement("textarea");
    const editable = document.createElement("div");
    editable.contentEditable = "true";
    editable.append(document.createElement("span"));
    const plain = document.createElement("p");
    plain.textContent = "Some words";
    document.body.append(input, area, editable, plain);
    // dispatchEvent answers false when a listener prevented the menu.
    const menu = (target) => target.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true }));
    const before = {
      plain: menu(plain),
      body: menu(document.body),
      input: menu(input),
      area: menu(area),
      editable: menu(editable.firstChild),
    };
    getSelection().selectAllChildren(plain);
    return { ...before, selected: menu(plain) };
  });
  assert.deepEqual(shown, { plain: false, body: false, input: true, area: true, editable: true, selected: true });
});
