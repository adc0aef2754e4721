import { test } from "node:test";
import assert from "node:assert/strict";
import { chmodSync, mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createDeflate } from "node:zlib";
import { englishLocale, memoryGroup, probeProgram, startProgram, waitFor } from "./harness.mjs";

// A grey PNG of width × height, every row alike: a few hundred kilobytes that decode to gigabytes.
async function pngBomb(path, width, height) {
  const chunks = [];
  const deflate = createDeflate({ level: 9 });
  deflate.on("data", (chunk) => chunks.push(chunk));
  const done = new Promise((resolve) => deflate.on("end", resolve));
  const row = Buffer.alloc(width + 1);
  for (let y = 0; y < height; y++) if (!deflate.write(row)) await new Promise((next) => deflate.once("drain", next));
  deflate.end();
  await done;
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xffffffff;
    for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length);
    head.write(type, 4, "ascii");
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc(Buffer.concat([head.subarray(4), data])));
    return Buffer.concat([head, data, tail]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // 8 bits of grey
  writeFileSync(
    path,
    Buffer.concat([
      Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
      chunk("IHDR", header),
      chunk("IDAT", Buffer.concat(chunks)),
      chunk("IEND", Buffer.alloc(0)),
    ]),
  );
}

// Ten <use> of the level below on each of nine levels: a billion shapes from under 2 KB.
function svgBomb(path) {
  let defs = `<rect id="l0" width="2" height="2" fill="red"/>`;
  for (let level = 1; level <= 9; level++)
    defs += `<g id="l${level}">${Array.from({ length: 10 }, (_, i) => `<use href="#l${level - 1}" x="${i}"/>`).join("")}</g>`;
  writeFileSync(path, `<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300"><defs>${defs}</defs><use href="#l9"/></svg>`);
}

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
