import { test } from "node:test";
import assert from "node:assert/strict";
import { chmodSync, mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pngBomb, svgBomb } from "../fixtures/bombs.mjs";
import { englishLocale, memoryGroup, probeProgram, startProgram, waitFor } from "./harness.mjs";

const bombs = [
  [
    "a PNG of 20,000 × 20,000 pixels",
    "big.png",
    (path) => pngBomb(path, 20_000, 20_000),
    /20000 × 20000 pixels, more than the 100 million/,
  ],
  ["an SVG of nested <use>", "nested.svg", svgBomb, /too complex to be shown safely/],
];

for (const [label, file, make, reason] of bombs) {
  test(`${label} shows the stand-in with its reason, the window answering and its page alive`, async (t) => {
    const group = memoryGroup(`lumisoria-pictures-${process.pid}-${file.replace(".", "-")}`, 3 * 1024 ** 3);
    if (!group) return t.skip("no memory group can be made here; the bomb would be run without a limit");
    const home = mkdtempSync(join(tmpdir(), "lumisoria-e2e-"));
    const work = join(home, "work");
    mkdirSync(work, { recursive: true });
    await make(join(work, file));
    const document = join(work, "pictures.md");
    writeFileSync(document, `# Pictures\n\n![bomb](${file})\n\nEnd of pictures.\n`);
    // The program and every web process it starts run inside the group.
    const wrapper = join(home, "in-group.sh");
    writeFileSync(wrapper, `#!/bin/sh\necho $$ > '${group.procs}'\nexec '${probeProgram}' "$@"\n`);
    chmodSync(wrapper, 0o755);
    const program = await startProgram({ program: wrapper, env: englishLocale, home, args: [document] }).catch(async (failure) => {
      await group.remove();
      throw failure;
    });
    t.after(async () => {
      await program.stop();
      await group.remove();
    });
    await waitFor(
      "the document",
      async () => (await program.run("return document.querySelector('.cm-content')?.innerText ?? ''")).includes("End of pictures."),
      {
        timeout: 60000,
      },
    );
    // Set once: a page that died and came back has lost it.
    await program.run("window.__firstPage = true;");
    const shown = await waitFor(
      "the stand-in with its reason",
      () => program.run("const missing = document.querySelector('.cm-image-missing'); return missing?.dataset.reason ?? null"),
      { timeout: 60000 },
    );
    assert.match(shown, reason);
    assert.equal(await program.run("return document.querySelector('.cm-image-missing').dataset.text"), "bomb");
    // Still answering, on the same page, with no web process killed for memory.
    assert.equal(await program.run("return window.__firstPage === true && document.querySelector('.cm-content') !== null"), true);
    assert.equal(group.oomKills(), 0);
  });
}
