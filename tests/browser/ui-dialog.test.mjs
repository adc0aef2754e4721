import { test } from "node:test";
import assert from "node:assert/strict";
import { fileURLToPath } from "node:url";
import { launchBrowser } from "./harness.mjs";
import { bundleEntry } from "./editor-page.mjs";

const root = fileURLToPath(new URL("../../", import.meta.url));
const entryCode = `
import { mount } from "svelte";
import Dialog from "${root}web/ui/Dialog.svelte";
import { showAbout } from "${root}web/ui/about/about";
import { dialogs, showDialog } from "${root}web/ui/dialogs.svelte";
window.__dialogs = { showAbout, dialogs, showDialog };
mount(Dialog, { target: document.getElementById("app") });
`;

async function openDialogPage(t) {
  const [browser, made] = await Promise.all([launchBrowser(), bundleEntry(entryCode, "dialog")]);
  t.after(() => browser.close());
  const page = await browser.newPage({ viewport: { width: 900, height: 700 } });
  const failures = [];
  page.on("pageerror", (error) => failures.push(error.message));
  t.after(() => assert.deepEqual(failures, []));
  await page.route("http://dialog.test/**", (route) => {
    const name = new URL(route.request().url()).pathname.slice(1);
    if (name === "dialog.js") return route.fulfill({ body: made.script, contentType: "text/javascript" });
    if (made.files.has(name))
      return route.fulfill({
        body: Buffer.from(made.files.get(name)),
        contentType: name.endsWith(".js") ? "text/javascript" : "image/png",
      });
    route.fulfill({
      body: `<!doctype html><html><head><style>${made.css}</style></head><body><input id="field"><div id="app"></div><script type="module" src="/dialog.js"></script></body></html>`,
      contentType: "text/html",
    });
  });
  await page.goto("http://dialog.test/");
  await page.waitForFunction(() => window.__dialogs);
  return page;
}

test("the about card: the reader opens over it, Escape goes back, Escape closes, and the focus returns", async (t) => {
  const page = await openDialogPage(t);
  await page.focus("#field");
  await page.evaluate(() => window.__dialogs.showAbout());
  await page.waitForSelector(".dialog-card.about .open-source");
  await page.click(".dialog-card.about .open-source");
  await page.waitForSelector(".dialog-card.document .document-body");
  await page.keyboard.press("Escape");
  await page.waitForSelector(".dialog-card.about");
  await page.keyboard.press("Escape");
  await page.waitForFunction(() => !document.querySelector(".dialog-layer"));
  assert.equal(await page.evaluate(() => document.activeElement.id), "field");
});

test("a question without a cancel button answers its first button on Escape; a press on the backdrop leaves it", async (t) => {
  const page = await openDialogPage(t);
  await page.evaluate(() => {
    window.__answer = window.__dialogs.showDialog({ title: "Keep?", buttons: { yes: "Keep", no: "Drop" } });
  });
  await page.waitForSelector(".dialog-card .buttons .primary");
  // The primary button is the rightmost and has the focus.
  assert.deepEqual(await page.$$eval(".dialog-card .buttons button", (all) => all.map((button) => button.textContent.trim())), [
    "Drop",
    "Keep",
  ]);
  assert.equal(await page.evaluate(() => document.activeElement.textContent.trim()), "Keep");
  await page.mouse.click(5, 5);
  assert.ok(await page.$(".dialog-card"), "a message does not close from outside");
  await page.keyboard.press("Escape");
  assert.equal(await page.evaluate(() => window.__answer), "Keep");
});
