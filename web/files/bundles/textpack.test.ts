import { describe, expect, it } from "vitest";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { bundleInfo, creatorIdentifier, readTextpack, writeTextpack } from "./textpack";

const png = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 1, 2, 3]);
const jpeg = new Uint8Array([0xff, 0xd8, 0xff, 0xe0, 9, 9]);

function inFolder<T>(run: (folder: string) => T): T {
  const folder = mkdtempSync(join(tmpdir(), "lumisoria-textpack-"));
  try {
    return run(folder);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// An archive as Python's zipfile writes it, entries in the order given (a null body: a folder).
function pythonZip(entries: [string, string | number[] | null][]): Uint8Array {
  return inFolder((folder) => {
    const file = join(folder, "made.zip");
    const script = `
import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as archive:
    for name, body in json.load(sys.stdin):
        if body is None:
            archive.writestr(zipfile.ZipInfo(name), b"")
        else:
            archive.writestr(name, body if isinstance(body, str) else bytes(body))
`;
    execFileSync("python3", ["-c", script, file], { input: JSON.stringify(entries) });
    return new Uint8Array(readFileSync(file));
  });
}

describe("writeTextpack", () => {
  it("writes info.json and text.md deflated and the pictures stored, in order, as unzip and Python read them", async () => {
    const text = "# Trip\n\n![beach](assets/beach.png) ![](assets/sub/dune.jpg)\n".repeat(20);
    const bytes = await writeTextpack(
      text,
      [
        ["assets/beach.png", png],
        ["assets/sub/dune.jpg", jpeg],
      ],
      "Trip",
    );
    inFolder((folder) => {
      const file = join(folder, "Trip.textpack");
      writeFileSync(file, bytes);
      const listing = execFileSync("unzip", ["-v", file], { encoding: "utf8" });
      const rows = listing
        .split("\n")
        .map((line) => line.trim().split(/\s+/))
        .filter((fields) => fields.length >= 8 && /^(Defl|Stored)/.test(fields[1]))
        .map((fields) => [fields.at(-1), fields[1]]);
      expect(rows).toEqual([
        ["Trip.textbundle/info.json", "Defl:N"],
        ["Trip.textbundle/text.md", "Defl:N"],
        ["Trip.textbundle/assets/beach.png", "Stored"],
        ["Trip.textbundle/assets/sub/dune.jpg", "Stored"],
      ]);
      const tested = execFileSync("python3", ["-c", "import sys, zipfile; print(zipfile.ZipFile(sys.argv[1]).testzip())", file], {
        encoding: "utf8",
      });
      expect(tested.trim()).toBe("None");
      expect(execFileSync("unzip", ["-p", file, "Trip.textbundle/text.md"], { encoding: "utf8" })).toBe(text);
    });
    expect(await readTextpack(bytes)).toEqual({
      text,
      images: [
        ["assets/beach.png", png],
        ["assets/sub/dune.jpg", jpeg],
      ],
    });
  });

  it("refuses a picture path that would leave the bundle", async () => {
    for (const path of ["assets/../../x.png", "/etc/x.png", "other/x.png"]) {
      await expect(writeTextpack("", [[path, png]], "Trip")).rejects.toMatchObject({ kind: "io" });
    }
  });

  it("writes the info.json other programs expect, naming this program as its manifest does", () => {
    const manifest = JSON.parse(readFileSync(join(__dirname, "../../../manifest/manifest.json"), "utf8")) as { identifier: string };
    expect(creatorIdentifier).toBe(manifest.identifier);
    expect(bundleInfo).toBe(
      `{\n  "version": 2,\n  "type": "net.daringfireball.markdown",\n  "transient": false,\n  "creatorIdentifier": "${manifest.identifier}"\n}\n`,
    );
  });
});

describe("readTextpack", () => {
  it.each([
    {
      name: "a top-level text among resource forks and folder settings",
      entries: [
        ["text.md", "Top."],
        ["assets/", null],
        ["assets/a.png", [1, 2]],
        ["assets/empty.png", []],
        ["assets/.DS_Store", [7]],
        ["__MACOSX/._text.md", "fork"],
        ["__MACOSX/assets/._a.png", [0]],
      ],
      text: "Top.",
      images: [["assets/a.png", [1, 2]]],
    },
    {
      name: "the shorter text name, with the pictures beside it",
      entries: [
        ["Doc.textbundle/text.md", "In the folder."],
        ["Doc.textbundle/assets/in.png", [1]],
        ["text.markdown", "At the top."],
        ["assets/top.png", [2]],
      ],
      text: "At the top.",
      images: [["assets/top.png", [2]]],
    },
    {
      name: "a byte-order mark dropped and bad bytes replaced",
      entries: [["T.textbundle/TEXT.TXT", [0xef, 0xbb, 0xbf, 0x41, 0xff, 0x42]]],
      text: "A\uFFFDB",
      images: [],
    },
  ] as const)("reads $name", async ({ entries, text, images }) => {
    const read = await readTextpack(pythonZip(entries as unknown as [string, string | number[] | null][]));
    expect(read.text).toBe(text);
    expect(read.images.map(([path, bytes]) => [path, [...bytes]])).toEqual(images);
  });

  it.each([
    ["T.textbundle/assets/../../../.bashrc"],
    ["/etc/passwd"],
    ["T.textbundle/assets/./a.png"],
    ["T.textbundle/assets//a.png"],
    ["T.textbundle\\assets\\a.png"],
    ["C:/a.png"],
  ])("refuses an archive holding the entry %j, which would leave the bundle", async (name) => {
    const archive = pythonZip([
      ["T.textbundle/text.md", "Text."],
      [name, [1]],
    ]);
    await expect(readTextpack(archive)).rejects.toEqual({
      kind: "notDocument",
      message: `The TextPack holds an entry that leads outside it: “${name}”.`,
    });
  });

  it("refuses what is no TextPack, one without text, and one that would unpack to more than allowed", async () => {
    await expect(readTextpack(new TextEncoder().encode("plain text"))).rejects.toEqual({
      kind: "notDocument",
      message: "It is not a TextPack.",
    });
    await expect(readTextpack(pythonZip([["assets/a.png", [1]]]))).rejects.toEqual({
      kind: "notDocument",
      message: "The TextPack holds no text.",
    });
    const large = pythonZip([["text.md", "x".repeat(3 * 1024 * 1024)]]);
    await expect(readTextpack(large, 2 * 1024 * 1024)).rejects.toEqual({
      kind: "notDocument",
      message: "The TextPack would unpack to more than 2 MiB.",
    });
    expect((await readTextpack(large, 4 * 1024 * 1024)).text.length).toBe(3 * 1024 * 1024);
  });
});
