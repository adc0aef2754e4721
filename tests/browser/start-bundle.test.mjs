// What the page loads before its first paint: the entry chunk and its static imports, as the build
// lists them in dist/.vite/start-modules.json. Code the first paint does not need is loaded when
// first used, and must not come back into these chunks through a new static import.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { resolve } from "node:path";

const dist = resolve(import.meta.dirname, "../../dist");
const { chunks, modules } = JSON.parse(readFileSync(resolve(dist, ".vite/start-modules.json"), "utf8"));

// What stays out, with the reason it may: each is needed only once a feature is used.
const kept = [
  [/node_modules\/@lezer\/javascript\//, "the JavaScript grammar: code is highlighted in no language"],
  [/node_modules\/@lezer\/css\//, "the CSS grammar: code is highlighted in no language"],
  [/node_modules\/@codemirror\/lang-(javascript|css)\//, "the JavaScript and CSS languages"],
  [/^\/?web\/read\//, "the readers: loaded when a file of their kind opens"],
  [/^\/?web\/layout\/worker\.ts/, "the layout worker: started by the page view or an export"],
  [/^\/?web\/write\/(pdf|docx|odt|rtf)\//, "the PDF, DOCX, ODT and RTF writers: loaded by their export"],
  [/node_modules\/(pdfjs-dist|pdfmake|mammoth|turndown)\//, "the engines of the readers and writers"],
  [
    /^\/?web\/ui\/settings\/(Settings|Appearance|Functionality|Language|Shortcuts)\.svelte/,
    "the settings sidebar's content: made when it first shows",
  ],
  [/^\/?web\/ui\/update\//, "the update and about sections of the settings sidebar"],
  [/^\/?web\/ui\/(Shot\.svelte|shot\/)/, "the screenshot part: loaded by a screenshot window alone"],
];

test("the start-up chunks hold none of the modules the first paint does not need", () => {
  assert.ok(
    chunks.some((name) => /^assets\/index-.*\.js$/.test(name)),
    `no entry chunk among ${chunks.join(", ")}`,
  );
  // The editor itself is there, so the list is the real one.
  assert.ok(modules.some((id) => id.includes("node_modules/@codemirror/view/")));
  const found = kept.flatMap(([pattern, what]) => modules.filter((id) => pattern.test(id)).map((id) => `${id} (${what})`));
  assert.deepEqual(found, []);
});
