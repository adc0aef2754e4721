import { describe, expect, it } from "vitest";
import { EditorState } from "@codemirror/state";
import { dialectLanguage, namedColor, resolve } from "../../document";
import { cssStack } from "../../fonts";
import {
  blockLooksOf,
  cellCss,
  pageFontsOf,
  pageProperties,
  trackingProperties,
  listMarkersOf,
  lookColor,
  lookProperties,
} from "./lookProperties";
import { buildDecorations } from "../formatted/decorationsBuild";
import { listMarkers } from "../core/facets";

describe("look properties", () => {
  it("give the factory looks in their units", () => {
    const p = lookProperties(resolve());
    expect(p).toMatchObject({
      "--base-size": "11pt",
      "--text--font-size": "11pt",
      "--text--line-height": "1.6",
      "--text--bold": "700",
      "--heading-1--font-size": "1.6",
      "--heading-1--font-weight": "700",
      // A heading of 600 or more is bold in its own weight.
      "--heading-1--bold": "700",
      "--heading-6--bold": "800",
      "--heading-1--margin-bottom": "0.4",
      "--list-bullet--gap": "0.2",
      "--table--padding-vertical": "3pt",
      "--text-width": "800px",
    });
    expect(p["--code-block--font-family"]).toBe(cssStack("Source Code Pro", true));
    expect(p["--list-bullet--marker-shape-1"]).toMatch(/^url\("data:image\/svg\+xml,%3Csvg/);
    expect(p["--table--align"]).toBeUndefined();
  });

  it("follow a document's settings, with spacings as factors of the body size", () => {
    const p = lookProperties(resolve({ text: { font: { size: 14 } }, heading: { 1: { font: { size: 2.2 }, color: "blue" } } }));
    expect(p["--base-size"]).toBe("14pt");
    expect(p["--heading-1--font-size"]).toBe("2.2");
    expect(p["--heading-1--color"]).toBe("var(--ink--blue, #0040dd)");
    expect(p["--text--margin-top"]).toBe("0.45");
  });

  it("let no document value add declarations or load anything", () => {
    const hostile = 'X";} .cm-line { background: url(http://evil.test/x) } a{';
    const p = lookProperties(resolve({ text: { font: { family: hostile }, color: "red; background: url(http://evil.test/)" } }));
    const family = p["--text--font-family"];
    // One quoted string, then the fallbacks: nothing closes it early.
    expect(family).toMatch(/^'[^']*', -apple-system, .*, sans-serif$/);
    expect(family).not.toMatch(/[;{}()]/);
    expect(p["--text--color"]).toBeUndefined();
    for (const value of Object.values(p)) expect(value).not.toMatch(/[;{}]|url\((?!"data:)/);
  });

  it.each([
    ["#12AB34", "#12ab34"],
    ["red", `var(--ink--red, ${namedColor("red")?.light})`],
    ["#12ab34;", null],
    ["rgb(1,2,3)", null],
    [7, null],
  ])("take the colour %s as %s", (value, css) => {
    expect(lookColor(value)).toBe(css);
  });

  it("give a block with its own settings its role's properties from its own look", () => {
    const look = blockLooksOf(resolve())("heading.2", { font: { size: 2 }, align: "center" });
    expect(look?.class).toBe("cm-own-text");
    expect(look?.style).toContain("--heading-2--font-size: 2");
    expect(look?.style).toContain("--heading-2--align: center");
    expect(blockLooksOf(resolve())("no.such", {})).toBeNull();
  });
});

describe("table cell style text", () => {
  it.each([
    [{ font: { weight: 400 } }, true, "--around-bold: 700; font-weight: 400"],
    [{ font: { weight: 650 } }, true, "--around-bold: 650; font-weight: 650"],
    [{ font: { weight: 400 } }, false, "font-weight: 400"],
    [
      { font: { family: "Inter", size: 1.2 }, letter: { spacing: 5 }, color: "#aabbcc" },
      false,
      `font-family: ${cssStack("Inter")}; font-size: calc(var(--text--font-size) * 1.2); letter-spacing: 0.05em; color: #aabbcc`,
    ],
    [{ color: "red;x:y" }, false, ""],
  ])("of %j (bold %s) is %j", (look, isBold, css) => {
    expect(cellCss(look, isBold)).toBe(css);
  });
});

describe("hanging lists under the looks", () => {
  const hang = (doc: string, extensions = [] as never[]) => {
    const state = EditorState.create({ doc, extensions: [dialectLanguage(), ...extensions] });
    let out = "";
    buildDecorations(state, [{ from: 0, to: doc.length }], null).decorations.between(0, doc.length, (_from, _to, deco) => {
      const style = String(deco.spec.attributes?.style ?? "");
      if (style.includes("--hang")) out ||= style;
    });
    return out;
  };

  it("take the bullet room and the task box size of the list styles", () => {
    const looks = resolve({ list: { bullet: { marker: { size: 3 } }, task: { marker: { size: 2 } } } });
    const markers = listMarkersOf(looks);
    expect(markers.bulletRoom).toBeGreaterThan(0.9);
    expect(markers.taskSize).toBe(2);
    expect(hang("- one\n- two\n")).toBe("--hang: 1.4em");
    expect(hang("- one\n- two\n", [listMarkers.of(markers) as never])).toBe(`--hang: ${markers.bulletRoom + 0.5}em`);
    expect(hang("- [ ] one\n- [ ] two\n", [listMarkers.of(markers) as never])).toBe("--hang: 2.7em");
  });
});

describe("page view properties", () => {
  const margins = { top: 48, right: 64, bottom: 48, left: 64 };

  it("give the paper and margins in points and the room a picture and its caption have", () => {
    const looks = resolve({
      text: { font: { size: 12 } },
      image: { margin: { top: 1, bottom: 0.5 }, caption: { font: { size: 0.8 }, line: { height: 1.5 } } },
    });
    expect(pageProperties(looks, { width: 595, height: 842 }, margins, "full", 16)).toEqual({
      "--paper-width": "595pt",
      "--margin-left": "64pt",
      "--margin-right": "64pt",
      "--margin-top": "48pt",
      "--page-gap": "12pt",
      // 842 − 48 − 48 − (1 + 0.5) × 12
      "--image-room": "728pt",
      // 0.8 × 12 × (0.4 + 1.5 × 2)
      "--image-caption-room": "32.64pt",
    });
  });

  it.each(["dashed", "none"])("leave the page gap out between %s sheets", (separator) => {
    expect(pageProperties(resolve(), { width: 595, height: 842 }, margins, separator, 16)["--page-gap"]).toBeUndefined();
  });
});

describe("page tracking", () => {
  it("lists the system face's weights once, headings and the table header with the heading bold", () => {
    const looks = resolve({
      text: { font: { family: "", weight: 400 } },
      heading: { 1: { font: { weight: 650 } } },
      "code.block": { font: { family: "Source Code Pro" } },
    });
    const fonts = pageFontsOf(looks);
    expect(fonts).toContainEqual(["Lumisoria System", 400, 700]);
    expect(fonts).toContainEqual(["Lumisoria System", 650, 650]);
    expect(fonts.every(([family]) => family === "Lumisoria System")).toBe(true);
    expect(new Set(fonts.map((font) => JSON.stringify(font))).size).toBe(fonts.length);
    expect(pageFontsOf(resolve({ text: { font: { family: "Inter" } } })).some(([, weight]) => weight === 400)).toBe(false);
  });

  it("adds the tracking of each role's size to its spacing and names the alias first", () => {
    const looks = resolve({
      text: { font: { family: "", size: 12 }, letter: { spacing: 2 } },
      "code.block": { font: { family: "Source Code Pro" } },
    });
    // 0.001 em per pixel of size: 12 pt are 16 px.
    const properties = trackingProperties(looks, { "Lumisoria System": (size) => size / 1000 });
    expect(properties["--page-system-face"]).toBe("'Lumisoria System',");
    expect(Number(properties["--text--letter-spacing"])).toBeCloseTo(0.02 + 0.016, 6);
    expect(properties["--code-block--letter-spacing"]).toBeUndefined();
    expect(trackingProperties(looks, {})).toEqual({});
  });

  it("tracks the table header at its own size only when it sets its own font, size or spacing", () => {
    const tracking = { "Lumisoria System": (size: number) => size / 1000 };
    const spacing = (table: Record<string, unknown>) =>
      trackingProperties(resolve({ text: { font: { family: "", size: 12 } }, table }), tracking)["--table-header--letter-spacing"];
    expect(spacing({})).toBeUndefined();
    // 1.5 × 12 pt are 24 px.
    expect(Number(spacing({ header: { font: { size: 1.5 } } }))).toBeCloseTo(0.024, 6);
    expect(Number(spacing({ header: { letter: { spacing: 5 } } }))).toBeCloseTo(0.05 + 0.016, 6);
    expect(spacing({ header: { font: { family: "Inter", size: 1.5 } } })).toBeUndefined();
  });
});
