// Pictures in the real program: every kind shows (HEIC and TIFF converted off the main thread), a
// missing one shows its stand-in, and a pasted picture lands in assets/ beside a saved document.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { command, probeProgram, startProgram, visibleWindows, waitFor } from "./harness.mjs";

const english = { LANGUAGE: "en", LANG: "C.UTF-8", LC_ALL: "" };
const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();

async function openWithPictures(t, name, text, make) {
  const program = await startProgram({
    program: probeProgram,
    env: english,
    prepare: (home) => {
      make(join(home, "work"));
      const path = join(home, "work", name);
      writeFileSync(path, text);
      return [path];
    },
  });
  t.after(() => program.stop());
  return program;
}

const kinds = ["png", "jpg", "svg", "heic", "tif"];
const colours = { png: "red", jpg: "blue", svg: "green", heic: "magenta", tif: "orange" };

function makePictures(folder) {
  for (const kind of kinds.filter((each) => each !== "svg")) {
    execFileSync("convert", ["-size", "160x90", `xc:${colours[kind]}`, join(folder, `a.${kind}`)]);
  }
  writeFileSync(
    join(folder, "a.svg"),
    '<svg xmlns="http://www.w3.org/2000/svg" width="160" height="90"><rect width="160" height="90" fill="green"/></svg>',
  );
}

// The mean of an area of a PNG screenshot, each channel from 0 to 1.
function meanColour(png, { x, y, width, height }) {
  const crop = `${Math.round(width) - 4}x${Math.round(height) - 4}+${Math.round(x) + 2}+${Math.round(y) + 2}`;
  const text = execFileSync(
    "convert",
    ["png:-", "-crop", crop, "+repage", "-scale", "1x1!", "-format", "%[fx:r] %[fx:g] %[fx:b]", "info:"],
    {
      input: png,
      encoding: "utf8",
    },
  );
  return text.trim().split(" ").map(Number);
}

test("a PNG, a JPEG, an SVG, a HEIC and a TIFF picture all show, and a missing one or a file that is no picture shows the stand-in", async (t) => {
  const text = kinds.map((kind) => `![${kind}](a.${kind})`).join("\n\n") + "\n\n![gone](nowhere.png)\n\n![](secret.png)\n";
  const program = await openWithPictures(t, "pictures.md", text, makePictures);
  const shown = () =>
    program.run(`
      const images = [...document.querySelectorAll('.cm-image img')];
      return images.map((img) => {
        img.scrollIntoView({ block: 'nearest' });
        const box = img.getBoundingClientRect();
        return { alt: img.alt, loaded: img.complete && img.naturalWidth > 0, box: { x: box.x, y: box.y, width: box.width, height: box.height } };
      });`);
  await waitFor(
    "five pictures loaded",
    async () => {
      const images = await shown();
      return images.length === 5 && images.every((image) => image.loaded);
    },
    { timeout: 30000 },
  );
  // Without a module of the user's, own_heif answers no bytes and the embedded one decodes.
  assert.deepEqual((await command(program, "own_heif")).value, []);
  let missing = [];
  await waitFor("the missing pictures", async () => {
    missing = await program.run("return [...document.querySelectorAll('.cm-image-missing')].map((each) => each.dataset.text)");
    return missing.length === 2;
  }).catch(() => {});
  assert.deepEqual(missing, ["gone", "secret.png"]);
  // Each picture's area on screen holds its colour, not the page behind it.
  const expected = { red: [1, 0, 0], blue: [0, 0, 1], green: [0, 0.5, 0], magenta: [1, 0, 1], orange: [1, 0.65, 0] };
  for (const kind of kinds) {
    const want = expected[colours[kind]];
    let mean = [];
    // The screenshot follows the scroll once the web view has painted it.
    await waitFor(`${kind} on screen`, async () => {
      await program.run(`document.querySelector('.cm-image img[alt="${kind}"]').scrollIntoView({ block: 'center' })`);
      const [{ box }] = (await shown()).filter((image) => image.alt === kind);
      mean = meanColour(Buffer.from(await program.client.takeScreenshot(), "base64"), box);
      return mean.every((value, index) => Math.abs(value - want[index]) < 0.2);
    }).catch(() => {});
    assert.ok(
      mean.every((value, index) => Math.abs(value - want[index]) < 0.2),
      `${kind} shows ${mean.map((value) => value.toFixed(2))} where ${want} was drawn`,
    );
  }
});

// Pastes a picture file into the editor the way the clipboard hands it over.
const pastePicture = (program, png, name) =>
  program.run(
    `const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
     const data = new DataTransfer();
     data.items.add(new File([bytes], arguments[1], { type: 'image/png' }));
     const content = document.querySelector('.cm-content');
     content.focus();
     content.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));`,
    png.toString("base64"),
    name,
  );

test("a picture pasted into a new document is held by it and shows", async (t) => {
  const program = await startProgram({ program: probeProgram, env: english });
  t.after(() => program.stop());
  await waitFor("the editor", () => program.run("return !!document.querySelector('.cm-content')"));
  await pastePicture(program, execFileSync("convert", ["-size", "30x20", "xc:blue", "png:-"]), "clipboard");
  await waitFor("the pasted picture shown from the document's own store", () =>
    program.run(
      "const img = document.querySelector('.cm-inline-image img, .cm-image img'); return img?.naturalWidth === 30 && img.src.startsWith('blob:')",
    ),
  );
});

test("a picture pasted into a saved document lands in assets/ beside it and the Markdown links it", async (t) => {
  let png;
  const program = await openWithPictures(t, "notes.md", "Text before.\n\n![kept](kept.png)\n", (folder) => {
    execFileSync("convert", ["-size", "40x30", "xc:red", join(folder, "kept.png")]);
    png = execFileSync("convert", ["-size", "40x30", "xc:blue", "png:-"]);
  });
  const path = join(program.home, "work", "notes.md");
  await waitFor("the kept picture", () => program.run("return document.querySelector('.cm-image img')?.naturalWidth > 0"));
  await pastePicture(program, png, "Pasted Photo.PNG");
  // The caret stood at the start of the text, so the picture went in there, among the text.
  await waitFor("the pasted picture shown", () =>
    program.run("return document.querySelector('.cm-inline-image img')?.naturalWidth === 40"),
  );
  await waitFor("the window", () => visibleWindows("notes.md").length === 1);
  const [id] = visibleWindows("notes.md");
  xdotool("windowfocus", "--sync", id);
  xdotool("key", "ctrl+s");
  await waitFor("the picture beside the document", () => existsSync(join(program.home, "work", "assets", "pasted-photo.png")));
  assert.deepEqual(readFileSync(join(program.home, "work", "assets", "pasted-photo.png")), png);
  await waitFor(
    "the link in the file",
    () => readFileSync(path, "utf8") === "![](assets/pasted-photo.png)Text before.\n\n![kept](kept.png)\n",
  );
});

test("a decoder module of the user's own that does not load leaves HEIC pictures unshown and the rest of the page working", async (t) => {
  const program = await openWithPictures(t, "own.md", "![heic](a.heic)\n\n![png](a.png)\n", (folder) => {
    makePictures(folder);
    const config = join(folder, "..", "config", "app.lumisoria.Lumisoria");
    execFileSync("mkdir", ["-p", config]);
    writeFileSync(join(config, "libheif.wasm"), "no WebAssembly in here");
  });
  assert.equal((await command(program, "own_heif")).value.length, "no WebAssembly in here".length);
  await waitFor("the PNG shown and the HEIC missing", () =>
    program.run(`
      const png = document.querySelector('.cm-image img[alt="png"]');
      return png?.naturalWidth === 160 && document.querySelector('.cm-image-missing')?.dataset.text === 'heic';`),
  );
});

test("dragging a block picture's handle resizes it into its width setting", async (t) => {
  const program = await openWithPictures(t, "resize.md", "Text.\n\n![r](wide.png)\n", (folder) => {
    execFileSync("convert", ["-size", "400x200", "xc:red", join(folder, "wide.png")]);
  });
  const path = join(program.home, "work", "resize.md");
  const handle = () =>
    program.run(`
      const img = document.querySelector('.cm-image img');
      if (!img || img.naturalWidth !== 400) return null;
      const box = document.querySelector('.cm-image-handle-right').getBoundingClientRect();
      return { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2), width: img.getBoundingClientRect().width };`);
  const start = await waitFor("the picture", handle);
  assert.equal(Math.round(start.width), 400);
  await program.client.performActions([
    {
      type: "pointer",
      id: "mouse",
      parameters: { pointerType: "mouse" },
      actions: [
        { type: "pointerMove", x: start.x, y: start.y, origin: "viewport" },
        { type: "pointerDown", button: 0 },
        { type: "pointerMove", x: start.x - 50, y: start.y, origin: "viewport", duration: 100 },
        { type: "pointerUp", button: 0 },
      ],
    },
  ]);
  await program.client.releaseActions();
  // A centred line moves both edges, so the picture is 100 px narrower; the setting is in points.
  const shown = await waitFor("the picture narrower", async () => {
    const now = await handle();
    return now && Math.round(now.width) < 400 && now;
  });
  await waitFor("the window", () => visibleWindows("resize.md").length === 1);
  xdotool("windowfocus", "--sync", visibleWindows("resize.md")[0]);
  xdotool("key", "ctrl+s");
  await waitFor("the width in the file", () => /<!-- width:\d+ -->\n!\[r\]\(wide\.png\)/.test(readFileSync(path, "utf8")));
  const points = Number(/width:(\d+)/.exec(readFileSync(path, "utf8"))[1]);
  // The setting is whole points, so the width shown may be a fraction of a pixel off.
  assert.ok(
    [300, 350].some((width) => Math.abs(shown.width - width) < 1),
    `the picture is ${shown.width} px wide`,
  );
  assert.equal(points, Math.round(shown.width * 0.75));
});
