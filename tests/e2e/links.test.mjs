// Bracketed text in the real program's formatted view: brackets with no link behind them show as written.
import { test } from "node:test";
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { probeProgram, startProgram, waitFor } from "./harness.mjs";

const english = { LANGUAGE: "en", LANG: "C.UTF-8", LC_ALL: "" };

test("a document's brackets without a link show, a link's do not", async (t) => {
  const program = await startProgram({
    program: probeProgram,
    env: english,
    prepare: (home) => {
      const path = join(home, "work", "api.md");
      writeFileSync(path, "### fn(a, [options])\n\nSee [options] and [the guide](https://x.test).\n");
      return [path];
    },
  });
  t.after(() => program.stop());
  const shown = () => program.run("return document.querySelector('.cm-content')?.innerText ?? ''");
  const expected = ["fn(a, [options])", "See [options] and the guide."];
  // The text shows before the parse reaches it and the markup is hidden: wait for the drawn lines.
  let text = "";
  await waitFor("the drawn document", async () => {
    text = await shown();
    return expected.every((line) => text.includes(line));
  }).catch(() => {});
  for (const line of expected) assert.ok(text.includes(line), `${JSON.stringify(line)} is not shown in ${JSON.stringify(text)}`);
});
