import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { command, probeProgram, startProgram, waitFor } from "./harness.mjs";

const systemStack = "-apple-system, BlinkMacSystemFont, 'Keys', 'Segoe UI', system-ui, sans-serif";

/// Puts a line of text in the page in the given stack and size; gives its element's id.
async function showLine(program, id, text, stack, size = 64) {
  await program.run(
    `const [id, text, stack, size] = arguments;
     const line = document.createElement("p");
     line.id = id;
     line.textContent = text;
     Object.assign(line.style, { position: "fixed", left: "0", top: "0", margin: "0", padding: "4px", zIndex: "100000",
       font: size + "px " + stack, background: "white", color: "black", whiteSpace: "pre", lineHeight: "1.3" });
     document.body.append(line);
     // Faces the system falls back to are not among the document's fonts: wait for frames too.
     const frame = () => new Promise((done) => requestAnimationFrame(() => done()));
     return document.fonts.ready.then(frame).then(frame).then(() => true);`,
    id,
    text,
    stack,
    size,
  );
}

/// The pixels of an element as RGB bytes, cut from a screenshot of the window with ImageMagick.
async function pixelsOf(program, id) {
  const box = await program.run(
    `const rect = document.getElementById(arguments[0]).getBoundingClientRect();
     const scale = devicePixelRatio;
     return [rect.left, rect.top, rect.width, rect.height].map((value) => Math.round(value * scale));`,
    id,
  );
  const png = Buffer.from(await program.client.takeScreenshot(), "base64");
  const [left, top, width, height] = box;
  return execFileSync("convert", ["png:-", "-crop", `${width}x${height}+${left}+${top}`, "-depth", "8", "rgb:-"], { input: png });
}

async function removeLine(program, id) {
  await program.run("document.getElementById(arguments[0]).remove(); return true;", id);
}

const inked = (rgb) => {
  let dark = 0;
  for (let at = 0; at < rgb.length; at += 3) if (rgb[at] + rgb[at + 1] + rgb[at + 2] < 300) dark++;
  return dark;
};
const coloured = (rgb) => {
  let count = 0;
  for (let at = 0; at < rgb.length; at += 3) {
    const [r, g, b] = [rgb[at], rgb[at + 1], rgb[at + 2]];
    if (Math.max(r, g, b) - Math.min(r, g, b) > 80) count++;
  }
  return count;
};

test("the page lists an installed font, takes its file, and sets a paragraph in that face", async (t) => {
  const program = await startProgram();
  t.after(() => program.stop());
  await waitFor("the page", () => program.run("return document.readyState === 'complete'"));

  const listed = await command(program, "list_fonts");
  assert.equal(listed.status, 200);
  const mono = listed.value.find((entry) => entry.family === "DejaVu Sans Mono");
  assert.deepEqual(mono, { family: "DejaVu Sans Mono", isMonospace: true, kind: "sans" });

  const file = await command(program, "font_file", { family: "DejaVu Sans Mono", weight: 400, italic: false });
  assert.equal(file.status, 200);
  assert.deepEqual(Buffer.from(file.value), readFileSync("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));
  const missing = await command(program, "font_file", { family: "No Such Family", weight: 400, italic: false });
  assert.equal(missing.status, 400);
  assert.equal(missing.value, "The font “No Such Family” was not found.");

  // Instancing takes raw font bytes only; an unusable weight header means 400.
  const notRaw = await command(program, "instance_font", { weight: 500 });
  assert.deepEqual([notRaw.status, notRaw.value], [400, "No font to make an instance of."]);
  const variable = readFileSync("/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf");
  const pinned = await command(program, "instance_font", {}, { body: [...variable], headers: { weight: "abc" } });
  assert.equal(pinned.status, 200);
  const tags = (bytes) => {
    const count = bytes.readUInt16BE(4);
    return Array.from({ length: count }, (_, at) => bytes.toString("latin1", 12 + at * 16, 16 + at * 16));
  };
  const pinnedBytes = Buffer.from(pinned.value);
  assert.ok(!tags(pinnedBytes).includes("fvar") && tags(pinnedBytes).includes("glyf"), tags(pinnedBytes).join(" "));
  const os2 = tags(pinnedBytes).indexOf("OS/2");
  assert.equal(pinnedBytes.readUInt16BE(pinnedBytes.readUInt32BE(12 + os2 * 16 + 8) + 4), 400, "pinned at the regular weight");

  // A monospaced face gives narrow and wide letters one width; the fallback face does not.
  const widths = await program.run(
    `const measure = (stack, text) => {
       const span = document.createElement("span");
       span.style.font = "32px " + stack;
       span.style.whiteSpace = "pre";
       span.textContent = text;
       document.body.append(span);
       const width = span.getBoundingClientRect().width;
       span.remove();
       return width;
     };
     const [set, fallback] = arguments;
     return document.fonts.ready.then(() => ({
       narrow: measure(set, "iiiiiiiiii"), wide: measure(set, "WWWWWWWWWW"),
       fallbackNarrow: measure(fallback, "iiiiiiiiii"), fallbackWide: measure(fallback, "WWWWWWWWWW"),
     }));`,
    `'DejaVu Sans Mono', ${systemStack}`,
    `'No Such Family', ${systemStack}`,
  );
  assert.ok(Math.abs(widths.narrow - widths.wide) < 0.5, JSON.stringify(widths));
  assert.ok(widths.fallbackWide - widths.fallbackNarrow > 50, JSON.stringify(widths));
});

test("the embedded keyboard face loads from the program's own files", async (t) => {
  const program = await startProgram();
  t.after(() => program.stop());
  await waitFor("the Keys face", () =>
    program.run("return [...document.fonts].some((face) => face.family.replace(/\"/g, '') === 'Keys' && face.status === 'loaded')"),
  );
});

test("a Japanese letter and a line of emoji are drawn with real glyphs, in the page and in the Japanese menus", async (t) => {
  const program = await startProgram({ program: probeProgram, env: { LANGUAGE: "ja", LANG: "C.UTF-8", LC_ALL: "" } });
  t.after(() => program.stop());
  await waitFor("the page", () => program.run("return document.readyState === 'complete'"));

  // A code point no face maps is drawn as the missing-glyph box; real letters differ from it and from each other.
  const shots = {};
  for (const [id, text] of [
    ["box", "\uE000"],
    ["sun", "日"],
    ["book", "本"],
    ["emoji", "😀🎉🍣"],
  ]) {
    await showLine(program, id, text, systemStack);
    shots[id] = await pixelsOf(program, id);
    // A large colour face can be drawn a few frames after the text first shows.
    if (id === "emoji")
      shots[id] = await waitFor("the emoji in colour", async () => {
        const rgb = await pixelsOf(program, id);
        return coloured(rgb) > 500 ? rgb : null;
      }).catch(() => shots[id]);
    await removeLine(program, id);
  }
  assert.ok(inked(shots.sun) > 200, "the letter has ink");
  assert.notDeepEqual(shots.sun, shots.box, "日 is not the missing-glyph box");
  assert.notDeepEqual(shots.sun, shots.book, "日 and 本 are different glyphs");
  assert.ok(coloured(shots.emoji) > 500, `the emoji are in colour (${coloured(shots.emoji)} coloured pixels)`);

  // The native menus are drawn by Pango from fontconfig's faces for Japanese: the first of them
  // must map every letter of the menu bar's labels.
  const menu = (await command(program, "probe_menu")).value;
  assert.ok(menu?.labels.length > 0);
  const letters = [...new Set(menu.labels.join("").replace(/[_\s()A-Za-z]/g, ""))];
  assert.ok(letters.length > 0 && letters.some((letter) => letter.codePointAt(0) > 0x3000), menu.labels.join(" "));
  const face = execFileSync("fc-match", ["-f", "%{file}|%{index}", "sans-serif:lang=ja"], { encoding: "utf8" }).split("|");
  const charset = execFileSync("fc-query", ["-i", face[1], "-f", "%{charset}", face[0]], { encoding: "utf8" });
  const ranges = charset
    .trim()
    .split(/\s+/)
    .map((part) => part.split("-").map((hex) => parseInt(hex, 16)));
  for (const letter of letters) {
    const code = letter.codePointAt(0);
    assert.ok(
      ranges.some(([start, end = start]) => code >= start && code <= end),
      `${letter} in ${face[0]}`,
    );
  }
});
