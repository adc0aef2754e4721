// Serves the web build on loopback and opens it in Debian's Chromium through playwright-core.
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { readFile } from "node:fs/promises";
import { execFileSync } from "node:child_process";
import { extname, join, normalize, resolve } from "node:path";
import { chromium } from "playwright-core";
import { build } from "vite";

const dist = resolve(import.meta.dirname, "../../dist");
const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".json": "application/json",
  ".ttf": "font/ttf",
};

/// The Chromium on the search path (or in LUMISORIA_CHROMIUM).
export function chromiumPath() {
  if (process.env.LUMISORIA_CHROMIUM) return process.env.LUMISORIA_CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("which", [name], { encoding: "utf8" }).trim();
    } catch {
      // try the next name
    }
  }
  throw new Error("no chromium on the search path");
}

/// Serves dist/ as a static site; unknown paths get the page, as in the program.
export async function serveBuild() {
  const server = createServer(async (request, reply) => {
    const path = decodeURIComponent(new URL(request.url, "http://x").pathname);
    const file = normalize(join(dist, path === "/" ? "index.html" : path));
    let body;
    let type = types[extname(file)] ?? "application/octet-stream";
    try {
      if (!file.startsWith(dist)) throw new Error("outside");
      body = await readFile(file);
    } catch {
      body = await readFile(join(dist, "index.html"));
      type = types[".html"];
    }
    reply.writeHead(200, { "content-type": type });
    reply.end(body);
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  const { port } = server.address();
  return { url: `http://127.0.0.1:${port}/`, close: () => new Promise((done) => server.close(done)) };
}

/// Serves a built folder on loopback; unknown paths are not found.
export async function serveFolder(folder) {
  const server = createServer(async (request, reply) => {
    const path = decodeURIComponent(new URL(request.url, "http://x").pathname);
    const file = normalize(join(folder, path === "/" ? "index.html" : path));
    try {
      if (!file.startsWith(folder)) throw new Error("outside");
      const body = await readFile(file);
      reply.writeHead(200, { "content-type": types[extname(file)] ?? "application/octet-stream" });
      reply.end(body);
    } catch {
      reply.writeHead(404);
      reply.end();
    }
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((done) => server.close(done)) };
}

// Waits in the tests are for conditions; a loaded machine (CI runs many browsers at once) can
// take far longer than Playwright's default half minute to meet one.
const patientTimeout = 90_000;

function patient(browser) {
  const newContext = browser.newContext.bind(browser);
  const newPage = browser.newPage.bind(browser);
  browser.newContext = async (...options) => {
    const context = await newContext(...options);
    context.setDefaultTimeout(patientTimeout);
    return context;
  };
  browser.newPage = async (...options) => {
    const page = await newPage(...options);
    page.setDefaultTimeout(patientTimeout);
    return page;
  };
  return browser;
}

/// Launches Chromium headless; playwright passes the sandbox flag itself.
export async function launchBrowser() {
  return patient(
    await chromium.launch({
      executablePath: chromiumPath(),
      headless: true,
      args: [
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
      ],
    }),
  );
}

const root = resolve(import.meta.dirname, "../..");

/// A module of the web side bundled alone for the browser, with the project's own plugins.
export async function bundleModule(entry, fileName = "module", { isOneFile = false } = {}) {
  const result = await build({
    configFile: join(root, "vite.config.ts"),
    logLevel: "silent",
    build: {
      write: false,
      emptyOutDir: false,
      minify: false,
      lib: { entry: join(root, entry), formats: ["es"], fileName },
      // One file also holds the modules its entry would load later, which are not served.
      ...(isOneFile ? { rollupOptions: { output: { codeSplitting: false } } } : {}),
    },
  });
  return (Array.isArray(result) ? result[0] : result).output[0].code;
}

/// The date of the current terms of use, as the web side has it.
const termsDate = /termsDate = "([^"]+)"/.exec(readFileSync(join(root, "web", "settings", "terms.ts"), "utf8"))[1];

/// Has the pages of a browser context (or a page) start with the current terms accepted, so that
/// the interface does not ask about them.
export function acceptTerms(target) {
  return target.addInitScript(
    (accepted) => localStorage.getItem("terms.accepted") === null && localStorage.setItem("terms.accepted", accepted),
    JSON.stringify({ version: termsDate, at: new Date().toISOString() }),
  );
}

/// The built page in a fresh Chromium, closed after the test; page errors are collected.
export async function openBuiltPage(t) {
  const [site, browser] = await Promise.all([serveBuild(), launchBrowser()]);
  t.after(async () => {
    await browser.close();
    await site.close();
  });
  const page = await browser.newPage();
  await acceptTerms(page);
  const failures = [];
  page.on("pageerror", (error) => failures.push(error.message));
  await page.goto(site.url);
  return { page, failures };
}

/// Pages of the built site with a bundled entry loaded as `/__test/NAME.js`: one server, browser
/// and bundle for a whole test file (closed after it), a page of its own per test that fails the
/// test on a page error.
export function bundlePages(entry, name, after) {
  let shared;
  after(async () => {
    if (!shared) return;
    const [site, browser] = await shared;
    await browser.close();
    await site.close();
  });
  return async (t) => {
    shared ??= Promise.all([serveBuild(), launchBrowser(), bundleModule(entry, name)]);
    const [site, browser, code] = await shared;
    const page = await browser.newPage();
    t.after(() => page.close());
    const failures = [];
    page.on("pageerror", (error) => failures.push(error.message));
    t.after(() => assert.deepEqual(failures, []));
    await page.route(`**/__test/${name}.js`, (route) => route.fulfill({ body: code, contentType: "text/javascript" }));
    await page.goto(site.url + "__test/blank");
    await page.evaluate((path) => import(path), `/__test/${name}.js`);
    return page;
  };
}

/// Builds a page of its own with the project's Vite set-up, so that its workers, chunks and fonts
/// are emitted as in the program: `index.html` with `head` and a module `main.ts` of `main`.
/// Returns the folder to serve.
export async function buildTestPage(prefix, head, main) {
  // Inside the tree, so the page resolves the project's packages.
  const root = resolve(import.meta.dirname, "../..");
  mkdirSync(join(root, "build"), { recursive: true });
  const folder = mkdtempSync(join(root, "build", prefix));
  const source = join(folder, "source");
  const out = join(folder, "out");
  mkdirSync(source);
  writeFileSync(join(source, "index.html"), `<!doctype html><meta charset="utf-8">${head}<script type="module" src="./main.ts"></script>`);
  writeFileSync(join(source, "main.ts"), main);
  await build({
    configFile: join(root, "vite.config.ts"),
    root: source,
    logLevel: "silent",
    build: { outDir: out, emptyOutDir: true, minify: false },
  });
  return out;
}
