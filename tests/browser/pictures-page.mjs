// A page of its own that holds the picture handling, built with the project's Vite set-up (so its
// worker and the decoder module are emitted as in the program) and served on loopback.
import { createServer } from "node:http";
import { mkdtempSync, writeFileSync } from "node:fs";
import { readFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve } from "node:path";
import { build } from "vite";
import { launchBrowser } from "./harness.mjs";

const root = resolve(import.meta.dirname, "../..");
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };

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
  const server = createServer(async (request, reply) => {
    const path = decodeURIComponent(new URL(request.url, "http://x").pathname);
    const file = normalize(join(out, path === "/" ? "index.html" : path));
    try {
      if (!file.startsWith(out)) throw new Error("outside");
      const body = await readFile(file);
      reply.writeHead(200, { "content-type": types[extname(file)] ?? "application/octet-stream" });
      reply.end(body);
    } catch {
      reply.writeHead(404);
      reply.end();
    }
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  t.after(async () => {
    await browser.close();
    await new Promise((done) => server.close(done));
  });
  const page = await browser.newPage();
  const failures = [];
  page.on("pageerror", (error) => failures.push(error.message));
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => window.ready === true);
  return { page, failures };
}
