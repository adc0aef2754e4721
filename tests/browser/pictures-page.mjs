// A page of its own that holds the picture handling, built with the project's Vite set-up (so its
// worker and the decoder module are emitted as in the program) and served on loopback.
import { join, resolve } from "node:path";
import { buildTestPage, launchBrowser, serveFolder } from "./harness.mjs";

const root = resolve(import.meta.dirname, "../..");

function buildPage() {
  const at = (path) => JSON.stringify(join(root, path));
  return buildTestPage(
    "pictures-page-",
    "",
    `import * as pictures from ${at("web/pictures/index.ts")};
     import * as shrink from ${at("web/pictures/shrink.ts")};
     import { heifSource } from ${at("web/pictures/heif.ts")};
     heifSource.own = async () => null;
     Object.assign(window, { pictures, shrink, ready: true });`,
  );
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
