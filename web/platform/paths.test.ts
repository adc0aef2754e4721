import { describe, expect, it } from "vitest";
import { extensionOf, folderOf, isCleanRelative, joinPath, nameOf, under } from "./paths";

describe("paths", () => {
  it.each([
    ["/d/Trip.md", "Trip.md", "md", "/d/"],
    ["C:\\d\\Report.DOCX", "Report.DOCX", "docx", "C:\\d\\"],
    ["/d/.hidden", ".hidden", "", "/d/"],
    ["notes", "notes", "", ""],
    ["/d/a.tar.GZ", "a.tar.GZ", "gz", "/d/"],
  ])("%s has the name %s, extension %j and folder %s", (path, name, extension, folder) => {
    expect([nameOf(path), extensionOf(path), folderOf(path)]).toEqual([name, extension, folder]);
  });

  it("joins with one separator of the folder's kind", () => {
    expect([joinPath("/d", "a.md"), joinPath("/d/", "a.md"), joinPath("", "a.md")]).toEqual(["/d/a.md", "/d/a.md", "a.md"]);
    expect(under("C:\\d\\T.textbundle\\", "assets/a.png")).toBe("C:\\d\\T.textbundle\\assets\\a.png");
  });

  it.each([
    ["assets/a.png", true, true],
    ["assets/sub/a b.png", true, true],
    ["a.png", true, false],
    ["assets", true, false],
    ["assets../a.png", true, false],
    ["", false, false],
    ["..", false, false],
    ["assets/../a.png", false, false],
    ["./assets/a.png", false, false],
    ["assets//a.png", false, false],
    ["assets/a.png/", false, false],
    ["/assets/a.png", false, false],
    ["assets\\a.png", false, false],
    ["assets/a\0.png", false, false],
  ])("%j is clean: %s, under assets: %s", (path, clean, inAssets) => {
    expect([isCleanRelative(path), isCleanRelative(path, "assets")]).toEqual([clean, inAssets]);
  });
});
