// Compresses every file of the web build with Brotli and compiles them into a GResource
// source, rewriting outputs only when they change so the native build stays incremental.
// Usage: node pack-web.mjs DIST_DIR OUT_DIR
import { brotliCompressSync, constants } from "node:zlib";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { join, relative, dirname } from "node:path";

const [distDir, outDir] = process.argv.slice(2);
if (!distDir || !outDir) {
  console.error("usage: pack-web.mjs DIST_DIR OUT_DIR");
  process.exit(2);
}
if (!existsSync(join(distDir, "index.html"))) {
  console.error(`pack-web: ${distDir} holds no index.html; build the web side first`);
  process.exit(1);
}

function filesUnder(dir) {
  const found = [];
  for (const name of readdirSync(dir).sort()) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) found.push(...filesUnder(path));
    else found.push(path);
  }
  return found;
}

function writeIfChanged(path, bytes) {
  if (existsSync(path) && readFileSync(path).equals(Buffer.from(bytes))) return false;
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, bytes);
  return true;
}

const brDir = join(outDir, "br");
// The build's own notes (`.vite/`) are for the tests, not for the page.
const entries = filesUnder(distDir)
  .map((file) => relative(distDir, file).split("\\").join("/"))
  .filter((entry) => !entry.startsWith(".vite/"));
let changed = false;
const wanted = new Set();
for (const entry of entries) {
  const raw = readFileSync(join(distDir, entry));
  const packed = brotliCompressSync(raw, {
    params: {
      [constants.BROTLI_PARAM_QUALITY]: 11,
      [constants.BROTLI_PARAM_SIZE_HINT]: raw.length,
    },
  });
  wanted.add(`${entry}.br`);
  changed = writeIfChanged(join(brDir, `${entry}.br`), packed) || changed;
}
// Files of an earlier build that are gone from dist must not stay in the table.
if (existsSync(brDir)) {
  for (const file of filesUnder(brDir)) {
    const entry = relative(brDir, file).split("\\").join("/");
    if (!wanted.has(entry)) {
      rmSync(file);
      changed = true;
    }
  }
}

const xml =
  `<?xml version="1.0" encoding="UTF-8"?>\n<gresources>\n  <gresource prefix="/web">\n` +
  entries.map((entry) => `    <file>${entry.replace(/&/g, "&amp;").replace(/</g, "&lt;")}.br</file>\n`).join("") +
  `  </gresource>\n</gresources>\n`;
changed = writeIfChanged(join(outDir, "web.gresource.xml"), xml) || changed;

const source = join(outDir, "web_resources.c");
if (changed || !existsSync(source)) {
  execFileSync(
    "glib-compile-resources",
    [
      "--sourcedir",
      brDir,
      "--generate-source",
      "--manual-register",
      "--c-name",
      "lumisoria_web",
      "--target",
      source,
      join(outDir, "web.gresource.xml"),
    ],
    { stdio: "inherit" },
  );
  console.log(`pack-web: ${entries.length} files packed`);
}
