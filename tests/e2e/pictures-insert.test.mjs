// Pictures chosen and changed in the real program: the toolbar's Image button with the GTK dialog
// answered, the picture menu's Shrink and Replace, and the shadow a transparent picture casts.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import {
  chooseInOpenDialog,
  clickInWindow,
  englishLocale,
  openMenuByKey,
  removeHome,
  probeProgram,
  startProgram,
  visibleWindows,
  waitFor,
} from "./harness.mjs";

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();
const docText = (program) => program.run("return document.querySelector('.cm-content').cmTile.root.view.state.doc.toString()");
const convert = (...args) => execFileSync("convert", args);
const sizeOf = (file) => execFileSync("identify", ["-format", "%w×%h", file], { encoding: "utf8" });

// Starts the program on a document its `prepare` writes in the work folder, focused.
async function openOn(t, name, prepare, shown) {
  const program = await startProgram({
    program: probeProgram,
    env: englishLocale,
    prepare: (home) => {
      const path = join(home, "work", name);
      prepare(path, join(home, "work"));
      return [path];
    },
  });
  t.after(() => program.stop());
  await waitFor("the text drawn", async () =>
    (await program.run("return document.querySelector('.cm-content')?.innerText ?? ''")).includes(shown),
  );
  const [id] = await waitFor("the window", () => (visibleWindows(name).length === 1 ? visibleWindows(name) : null));
  xdotool("windowfocus", "--sync", id);
  await waitFor("the page to have the focus", () => program.run("return document.hasFocus()"));
  return { program, id, work: join(program.home, "work") };
}

// The box of an element of the page once it has a size.
const boxOf = (program, selector) =>
  waitFor(`${selector} shown`, () =>
    program.run(
      `const element = document.querySelector(arguments[0]);
       const r = element?.getBoundingClientRect();
       return r && r.width > 0 && r.height > 0 ? { left: r.left, top: r.top, right: r.right, bottom: r.bottom } : null;`,
      selector,
    ),
  );

// The page photographed once it has drawn twice more; with LUMISORIA_SHOTS set, the screen too.
async function photograph(program, name) {
  await program.run("return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))))");
  const file = join(program.home, name);
  writeFileSync(file, Buffer.from(await program.client.takeScreenshot(), "base64"));
  if (process.env.LUMISORIA_SHOTS) execFileSync("import", ["-window", "root", join(process.env.LUMISORIA_SHOTS, name)]);
  return file;
}

// The red, green and blue of a pixel of a picture file.
const pixel = (file, x, y) =>
  execFileSync("convert", [file, "-crop", `1x1+${Math.round(x)}+${Math.round(y)}`, "-depth", "8", "txt:-"], { encoding: "utf8" })
    .match(/\((\d+),(\d+),(\d+)/)
    .slice(1)
    .map(Number);

// Opens the picture menu of the block picture and chooses an item by its title.
async function pictureMenu(program, id, title) {
  const box = await boxOf(program, ".cm-image-picture img");
  const seen = await program.run(
    "window.__menus ??= 0; if (!window.__counting) { window.__counting = true; addEventListener('contextmenu', () => window.__menus++, true); } return window.__menus;",
  );
  xdotool(
    "mousemove",
    "--window",
    id,
    String(Math.round((box.left + box.right) / 2)),
    String(Math.round((box.top + box.bottom) / 2)),
    "click",
    "3",
  );
  await waitFor("the context menu asked for", async () => (await program.run("return window.__menus")) > seen);
  await waitFor("the block menu placed", () => program.run("return document.querySelector('.block-menu.placed') !== null"));
  const at = await program.run(
    `const item = [...document.querySelectorAll('.block-menu .item')].find((row) => row.querySelector('.title')?.textContent === arguments[0]);
     if (!item) return null;
     const r = item.getBoundingClientRect();
     return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];`,
    title,
  );
  assert.ok(at, `the menu offers ${title}`);
  await clickInWindow(program, id, at[0], at[1]);
  await waitFor("the block menu closed", () => program.run("return document.querySelector('.block-menu') === null"));
}

const bundle =
  (text, pictures = {}) =>
  (path) => {
    mkdirSync(join(path, "assets"), { recursive: true });
    writeFileSync(join(path, "text.md"), text);
    writeFileSync(join(path, "info.json"), '{"version":2}');
    for (const [name, bytes] of Object.entries(pictures)) writeFileSync(join(path, "assets", name), bytes);
  };

test(
  "the toolbar's Image button and Edit ▸ Insert Image… insert the picture chosen in the GTK dialog, shown and saved under assets/",
  { timeout: 180000 },
  async (t) => {
    const { program, id, work } = await openOn(t, "Trip.textbundle", bundle("# Trip\n\nThe beach.\n"), "The beach.");
    const green = join(work, "green field.png");
    convert("-size", "240x120", "xc:#00c000", green);
    // A new empty paragraph at the end, where the picture goes as a block of its own.
    await program.run("document.querySelector('.cm-content').focus()");
    const before = await docText(program);
    xdotool("key", "ctrl+End", "Return");
    await waitFor("a new paragraph", async () => (await docText(program)) !== before);

    const button = await boxOf(program, ".toolbar .button.image");
    await clickInWindow(program, id, Math.round((button.left + button.right) / 2), Math.round((button.top + button.bottom) / 2));
    await chooseInOpenDialog(green);
    // A desktop gives the window back the keyboard once its dialog is gone; Xvfb has no window
    // manager to do it. An unfocused page with nothing changing draws no frame, and WebKit's
    // screenshot waits for the next one where pages are not composited.
    xdotool("windowfocus", "--sync", id);
    await waitFor("the page to have the focus again", () => program.run("return document.hasFocus()"));
    await waitFor("the picture in the text", async () => (await docText(program)).includes("![](assets/green-field.png)"));
    assert.match(await docText(program), /The beach\.\n\n!\[\]\(assets\/green-field\.png\)/);

    const img = await boxOf(program, ".cm-image-picture img");
    await waitFor("the picture loaded", () => program.run("return document.querySelector('.cm-image-picture img').naturalWidth === 240"));
    const [r, g, b] = pixel(await photograph(program, "inserted.png"), (img.left + img.right) / 2, (img.top + img.bottom) / 2);
    assert.ok(g > 150 && r < 60 && b < 60, `the picture shows green, not ${[r, g, b]}`);

    xdotool("key", "ctrl+s");
    const saved = join(work, "Trip.textbundle", "assets", "green-field.png");
    await waitFor("the picture saved under assets/", () => existsSync(saved) && readFileSync(saved).equals(readFileSync(green)));
    await waitFor("the link saved", () =>
      readFileSync(join(work, "Trip.textbundle", "text.md"), "utf8").includes("(assets/green-field.png)"),
    );

    // The Edit menu's Insert Image… runs the same chooser, through the native menu bar.
    const blue = join(work, "blue.png");
    convert("-size", "60x60", "xc:#0000d0", blue);
    // The key goes to the menu only once its list is on screen.
    await openMenuByKey(program, id, "alt+e");
    xdotool("key", "i");
    await chooseInOpenDialog(blue);
    await waitFor("the second picture in the text", async () => /\n\n!\[\]\(assets\/blue\.png\)/.test(await docText(program)));
  },
);

test("Shrink on a 3000 × 2000 picture writes a smaller file, and Replace keeps the alt text", { timeout: 240000 }, async (t) => {
  const large = convert("-size", "3000x2000", "gradient:red-blue", "png:-");
  const { program, id, work } = await openOn(
    t,
    "Harbour.textbundle",
    bundle("# Harbour\n\n![The harbour at dawn](assets/harbour.png)\n\nThe boats.\n", { "harbour.png": large }),
    "The boats.",
  );
  await waitFor("the picture loaded", () => program.run("return document.querySelector('.cm-image-picture img')?.naturalWidth === 3000"));

  await pictureMenu(program, id, "Shrink Image…");
  const dialogText = () => program.run("return document.querySelector('.dialog-card')?.innerText ?? ''");
  await waitFor("the size question", async () => /Shrink “harbour.png”/.test(await dialogText()), { timeout: 30000 });
  await waitFor("the Add button focused", () => program.run("return document.activeElement?.textContent?.trim() === 'Add'"));
  xdotool("key", "Return");
  await waitFor("the picture pointed at its smaller copy", async () =>
    /!\[The harbour at dawn\]\(assets\/harbour-2\.png\)/.test(await docText(program)),
  );
  xdotool("key", "ctrl+s");
  const smaller = join(work, "Harbour.textbundle", "assets", "harbour-2.png");
  await waitFor("the smaller picture saved", () => existsSync(smaller) && statSync(smaller).size > 0);
  const [width, height] = sizeOf(smaller).split("×").map(Number);
  assert.ok(width < 3000 && width > 0, `${width} px wide`);
  assert.equal(height, Math.round((width * 2000) / 3000));
  assert.ok(statSync(smaller).size < large.length, "the file is smaller");

  // Replace: the chosen file, linked where it lies, keeps the picture's alt text.
  const other = join(work, "pier.png");
  convert("-size", "120x80", "xc:#0000d0", other);
  await pictureMenu(program, id, "Replace Image…");
  await chooseInOpenDialog(other);
  await waitFor("the picture replaced", async () => /!\[The harbour at dawn\]\(assets\/pier\.png\)/.test(await docText(program)));
  await waitFor("the new picture shown", () => program.run("return document.querySelector('.cm-image-picture img')?.naturalWidth === 120"));
});

test(
  "a transparent picture's shadow in the editor follows its outline, and a black drawing is painted as ink",
  { timeout: 180000 },
  async (t) => {
    const disc = convert("-size", "300x300", "xc:none", "-fill", "#e02020", "-draw", "circle 150,150 150,10", "png:-");
    const square = convert("-size", "300x120", "xc:#e02020", "png:-");
    const icon = '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64"><path fill="#000" d="M8 8h48v48H8z"/></svg>';
    const text =
      "# Shapes\n\n<!-- shadow:wide -->\n![disc](assets/disc.png)\n\n<!-- shadow:wide -->\n![square](assets/square.png)\n\n![icon](assets/icon.svg)\n\nEnd.\n";
    const { program } = await openOn(
      t,
      "Shapes.textbundle",
      bundle(text, { "disc.png": disc, "square.png": square, "icon.svg": icon }),
      "End.",
    );
    // The drawing's text is read from its blob: address, which the page's policy lets it read.
    await waitFor("the drawing painted as ink", () =>
      program.run(
        "const ink = document.querySelector('.cm-image.cm-ink'); return ink !== null && ink.querySelector('.cm-image-ink') !== null && ink.style.getPropertyValue('--ink').startsWith('url(\"blob:');",
      ),
    );
    await waitFor("the disc's shape shadow drawn", () =>
      program.run("return document.querySelector('.cm-image .cm-image-shadow') !== null"),
    );
    await waitFor("the square's box shadow", () =>
      program.run("return document.querySelectorAll('.cm-image.cm-image-opaque').length === 1"),
    );
    const [disc_, square_] = await program.run(
      "return [...document.querySelectorAll('.cm-image-picture img')].map((img) => { const r = img.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom }; })",
    );
    const shot = await photograph(program, "shadows.png");
    const brightness = (x, y) => pixel(shot, x, y).reduce((sum, value) => sum + value, 0) / 3;
    const scale = (disc_.right - disc_.left) / 300;
    // The box's top corner is transparent and far from the disc: it shows the paper.
    const paper = brightness(disc_.left + 6 * scale, disc_.top + 6 * scale);
    // Below the disc's lowest point the shadow darkens the paper; below the corners of its box,
    // which are transparent, there is none.
    const under = brightness((disc_.left + disc_.right) / 2, disc_.bottom - 4 * scale);
    const corner = brightness(disc_.left + 6 * scale, disc_.bottom + 3);
    assert.ok(under < paper - 12, `the shadow under the disc (${under} against ${paper})`);
    assert.ok(Math.abs(corner - paper) < 6, `no shadow under the box's corner (${corner} against ${paper})`);
    // The opaque square casts its shadow along its whole edge.
    const squareCorner = brightness(square_.left + 6, square_.bottom + 3);
    assert.ok(squareCorner < paper - 6, `the square's shadow at its corner (${squareCorner} against ${paper})`);
  },
);

test(
  "with pictures kept per theme, the dark text theme shows a picture's dark file, never one outside the document's folder",
  { timeout: 240000 },
  async (t) => {
    const orange = convert("-size", "160x80", "xc:#ff8000", "png:-");
    const purple = convert("-size", "160x80", "xc:#6000a0", "png:-");
    const text = '# Moons\n\n![moon](assets/moon.png)\n\n<!-- theme:{ separate:custom dark:"../*" } -->\n![sun](assets/sun.png)\n\nEnd.\n';
    const start = (home) =>
      startProgram({
        program: probeProgram,
        env: englishLocale,
        home,
        keepHome: true,
        prepare: (folder) => {
          const path = join(folder, "work", "Moons.textbundle");
          if (!home) {
            bundle(text, { "moon.png": orange, "moon.dark.png": purple, "sun.png": orange })(path);
            // What the own pattern would reach, beside the bundle: it must never show.
            writeFileSync(join(folder, "work", "sun.png"), purple);
          }
          return [path];
        },
      });
    // The settings are the web view's own storage: written by a first run, read by the second.
    const first = await start();
    t.after(() => removeHome(first.home));
    await waitFor("the text drawn", async () =>
      (await first.run("return document.querySelector('.cm-content')?.innerText ?? ''")).includes("End."),
    );
    await first.run(
      "localStorage.setItem('app.settings', JSON.stringify(arguments[0])); localStorage.setItem('editor.settings', JSON.stringify(arguments[1]));",
      { functionality: { content: { images: { separate: true } } } },
      { text: { theme: "dark", centered: { theme: "dark" } } },
    );
    await first.stop();
    const program = await start(first.home);
    t.after(() => program.stop());
    await waitFor("both pictures loaded", () =>
      program.run(
        "const imgs = [...document.querySelectorAll('.cm-image-picture img')]; return imgs.length === 2 && imgs.every((img) => img.naturalWidth === 160);",
      ),
    );
    // The two pictures' centres, read again after the photograph: the layout may still move (the
    // moon's file is as purple as the outside sun), so the photograph counts only once both agree.
    const centres = () =>
      program.run(
        "return JSON.stringify([...document.querySelectorAll('.cm-image-picture img')].map((img) => { const r = img.getBoundingClientRect(); return [(r.left + r.right) / 2, (r.top + r.bottom) / 2]; }))",
      );
    let boxes;
    let shot;
    await waitFor("the pictures photographed where they stand", async () => {
      boxes = await centres();
      shot = await photograph(program, "variants.png");
      return boxes === (await centres());
    });
    const [moon, sun] = JSON.parse(boxes).map(([x, y]) => pixel(shot, x, y));
    assert.ok(moon[2] > 120 && moon[1] < 60, `the moon shows its dark file, not ${moon}`);
    assert.ok(sun[0] > 200 && sun[1] > 90 && sun[2] < 60, `the sun shows its own file, not ${sun}`);
  },
);
