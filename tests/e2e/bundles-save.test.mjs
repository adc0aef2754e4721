import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, readdirSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { englishLocale, probeProgram, startProgram, visibleWindows, waitFor, removeHome } from "./harness.mjs";

const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();
const editorText = (program) => program.run("return document.querySelector('.cm-content')?.innerText ?? ''");
const picture = (colour) => execFileSync("convert", ["-size", "8x8", `xc:${colour}`, "png:-"]);

// The stops of the programs that ran in each home.
const programsIn = new Map();

// Starts the program on a path its `prepare` makes in the work folder (of a `home` kept from an
// earlier run when given), written with `suffix` after it, and waits for the text.
async function openOn(t, name, prepare, shown, home, suffix = "") {
  const program = await startProgram({
    program: probeProgram,
    env: englishLocale,
    home,
    keepHome: true,
    prepare: (folder) => {
      const path = join(folder, "work", name);
      prepare(path);
      return [path + suffix];
    },
  });
  // Stopped once: by the test when it restarts the program, else when the test ends. The home
  // goes only once every program that ran in it has stopped.
  let stopping = null;
  const stop = () => (stopping ??= program.stop());
  const stops = programsIn.get(program.home) ?? [];
  programsIn.set(program.home, stops);
  stops.push(stop);
  t.after(async () => {
    for (const each of stops) await each();
    await removeHome(program.home);
  });
  await waitFor("the document's text", async () => (await editorText(program)).includes(shown));
  return { program, stop, path: join(program.home, "work", name) };
}

// Types at the end of the document and saves with Ctrl+S; waits until `written` holds.
async function editAndSave(program, title, typed, written) {
  const [id] = await waitFor("the window", () => (visibleWindows(title).length === 1 ? visibleWindows(title) : null));
  xdotool("windowfocus", "--sync", id);
  // Focused from the page rather than by a click, which could land on the picture's link.
  await program.run("document.querySelector('.cm-content').focus()");
  xdotool("key", "ctrl+End");
  xdotool("type", "--delay", "20", typed);
  await waitFor("the typed text", async () => (await editorText(program)).includes(typed.trim()));
  xdotool("key", "ctrl+s");
  await waitFor("the saved file", written);
}

const zipNames = (file) => execFileSync("unzip", ["-Z1", file], { encoding: "utf8" }).split("\n").filter(Boolean);

test(
  "a TextBundle another program wrote keeps its pictures, linked with %20, and its info.json through a save",
  { timeout: 180000 },
  async (t) => {
    const photo = picture("red");
    const text = "# Trip\n\n![](assets/My%20Photo.png)\n\nThe beach.";
    const info = '{"version":2,"creatorIdentifier":"org.example.other"}';
    const { program, stop, path } = await openOn(
      t,
      "Trip.textbundle",
      (bundle) => {
        mkdirSync(join(bundle, "assets", "old"), { recursive: true });
        writeFileSync(join(bundle, "text.md"), text);
        writeFileSync(join(bundle, "info.json"), info);
        writeFileSync(join(bundle, "assets", "My Photo.png"), photo);
        writeFileSync(join(bundle, "assets", "old", "unused.png"), picture("blue"));
        writeFileSync(join(bundle, "assets", ".DS_Store"), "finder");
      },
      "The beach.",
    );
    const saved = text + " Edited.";
    await editAndSave(program, "Trip.textbundle", " Edited.", () => readFileSync(join(path, "text.md"), "utf8") === saved);
    assert.deepEqual(readFileSync(join(path, "assets", "My Photo.png")), photo);
    assert.equal(readFileSync(join(path, "info.json"), "utf8"), info);
    // Pictures no longer linked go after the text is written, with their emptied folder.
    await waitFor("the unlinked picture and its folder gone", () => !existsSync(join(path, "assets", "old")));
    assert.ok(existsSync(join(path, "assets", ".DS_Store")), "hidden files stay");
    assert.deepEqual(readdirSync(path).sort(), ["assets", "info.json", "text.md"]);

    // Opened again, the text is read as it was written: one more edit adds only itself.
    await stop();
    const again = await openOn(t, "Trip.textbundle", () => undefined, "Edited.", program.home);
    await editAndSave(again.program, "Trip.textbundle", " Again.", () => readFileSync(join(path, "text.md"), "utf8") === saved + " Again.");
    assert.deepEqual(readFileSync(join(path, "assets", "My Photo.png")), photo);
  },
);

test(
  "a TextPack another program packed is saved as one of this program's, with its picture, and reads back as written",
  { timeout: 180000 },
  async (t) => {
    const photo = picture("green");
    const text = "# Trip\n\n![beach](assets/beach.png)\n\nThe dunes.";
    const { program, stop, path } = await openOn(
      t,
      "Trip.textpack",
      (file) => {
        // Packed the way another program does: the text at the top, with a resource fork folder.
        const script = `
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as archive:
    archive.writestr("text.md", sys.argv[2])
    archive.writestr("info.json", "{}")
    archive.writestr("assets/", b"")
    archive.write(sys.argv[3], "assets/beach.png")
    archive.writestr("__MACOSX/assets/._beach.png", b"fork")
`;
        const png = file + ".png";
        writeFileSync(png, photo);
        execFileSync("python3", ["-c", script, file, text, png]);
      },
      "The dunes.",
    );
    const before = statSync(path).mtimeMs;
    const saved = text + " Edited.";
    await editAndSave(program, "Trip.textpack", " Edited.", () => statSync(path).mtimeMs !== before && zipNames(path).length === 3);
    assert.deepEqual(zipNames(path), ["Trip.textbundle/info.json", "Trip.textbundle/text.md", "Trip.textbundle/assets/beach.png"]);
    assert.equal(execFileSync("unzip", ["-p", path, "Trip.textbundle/text.md"], { encoding: "utf8" }), saved);
    assert.deepEqual(execFileSync("unzip", ["-p", path, "Trip.textbundle/assets/beach.png"]), photo);
    assert.match(execFileSync("unzip", ["-v", path], { encoding: "utf8" }), /Stored.*Trip\.textbundle\/assets\/beach\.png/);

    await stop();
    const again = await openOn(t, "Trip.textpack", () => undefined, "Edited.", program.home);
    await editAndSave(again.program, "Trip.textpack", " Again.", () => {
      try {
        return execFileSync("unzip", ["-p", path, "Trip.textbundle/text.md"], { encoding: "utf8" }) === saved + " Again.";
      } catch {
        return false;
      }
    });
    assert.deepEqual(execFileSync("unzip", ["-p", path, "Trip.textbundle/assets/beach.png"]), photo);
  },
);

test("a bundle given with a trailing slash, as shell completion writes it, opens and saves in place", { timeout: 180000 }, async (t) => {
  const text = "# Trip\n\nThe harbour.";
  const { program, path } = await openOn(
    t,
    "lumisoria Trip.textbundle",
    (bundle) => {
      mkdirSync(bundle);
      writeFileSync(join(bundle, "text.md"), text);
      writeFileSync(join(bundle, "info.json"), "{}");
    },
    "The harbour.",
    undefined,
    "/",
  );
  assert.equal(visibleWindows("The file could not be opened.").length, 0);
  await editAndSave(
    program,
    "lumisoria Trip.textbundle",
    " Edited.",
    () => readFileSync(join(path, "text.md"), "utf8") === text + " Edited.",
  );
});
