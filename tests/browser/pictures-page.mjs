// A page of its own that holds the picture handling, built with the project's Vite set-up (so its
// worker and the decoder module are emitted as in the program) and served on loopback.
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { build } from "vite";
import { launchBrowser, serveFolder } from "./harness.mjs";

const root = resolve(import.meta.dirname, "../..");

async function buildPage() {
  const folder = mkdtempSync(join(tmpdir(), "pictures-page-"));
  const source = join(folder, "source");
  const out = join(folder, "out");
  await import("node:fs").then(({ mkdirSync }) => mkdirSync(source));
  writeFileSync(join(source, "index.html"), '<!doctype html><meta charset="utf-8"><script type="module" src="./main.ts"></script>');
  writeFileSync(
    join(source, "main.ts"),
    `import * as pictures from ${JSON.stringify(join(root, "web/pictures/index.ts"))};
     import * as shrink from ${JSON.stringify(join(root, "web/pictures/shrink.ts"))};
     import { heifSource } from ${JSON.stringify(join(root, "web/pictures/heif.ts"))};
     heifSource.own = async () => null;
     Object.assign(window, { pictures, shrink, ready: true });`,
  );
  await build({
    configFile: join(root, "vite.config.ts"),
    root: source,
    logLevel: "silent",
    build: { outDir: out, emptyOutDir: true, minify: false },
  });
  return out;
}

/// Chromium on the picture page; `page.evaluate` reaches `window.pictures` and `window.shrink`.
export async function openPicturesPage(t) {
  const [out, browser] = await Promise.all([buildPage(), launchBrowser()]);
  const server = await serveFolder(out);
  t.after(async () => {
    await browser.close();
    await server.close();
  });
  const page = await browser.newPage();
  const failures = [];
  page.on("pageerror", (error) => failures.push(error.message));
  await page.goto(server.url);
  await page.waitForFunction(() => window.ready === true);
  return { page, failures };
}
