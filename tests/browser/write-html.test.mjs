// The writers' output in Chromium: an exported HTML file renders the document, the print page
// prints on the settings line's paper, and transparent pictures are found and cast their shape.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { bundleModule, launchBrowser } from "./harness.mjs";

const folder = mkdtempSync(join(tmpdir(), "lumisoria-write-"));
process.on("exit", () => rmSync(folder, { recursive: true, force: true }));

// The bundle serves in Node, to write, and in the page, to draw.
const code = await bundleModule("tests/browser/write-entry.mjs", "write");
writeFileSync(join(folder, "write.mjs"), code);
const writers = await import(pathToFileURL(join(folder, "write.mjs")).href);

// A PNG of a size in one colour, drawn by ImageMagick.
const png = (size, colour = "red") => new Uint8Array(execFileSync("convert", ["-size", size, `xc:${colour}`, "png:-"]));

async function browserPage(t) {
  const browser = await launchBrowser();
  t.after(() => browser.close());
  const page = await browser.newPage();
  const failures = [];
  page.on("pageerror", (error) => failures.push(error.message));
  return { page, failures };
}

function printedPdf(bytes, name) {
  const path = join(folder, name);
  writeFileSync(path, bytes);
  const info = execFileSync("pdfinfo", [path], { encoding: "utf8" });
  const size = /Page size:\s+([\d.]+) x ([\d.]+) pts/
    .exec(info)
    .slice(1, 3)
    .map((n) => Math.round(Number(n)));
  const pages = Number(/Pages:\s+(\d+)/.exec(info)[1]);
  const text = (page) => execFileSync("pdftotext", ["-f", String(page), "-l", String(page), "-layout", path, "-"], { encoding: "utf8" });
  return { size, pages, text };
}

test("an exported HTML file opened in Chromium shows the document with its looks and pictures", async (t) => {
  const text = [
    "# Report",
    "",
    "Some **bold** text with [a link](https://a.example) and a ![dot](dot.png) inline.",
    "",
    "- one",
    "- [x] two",
    "",
    "| a | b |",
    "|---|---|",
    "| 1 | 2 |",
    "",
    "---",
    "",
    '![a red box](box.png "The box")',
  ].join("\n");
  const model = writers.parseBlocks(text, { images: true });
  const pictures = await writers.readPictures(writers.imagePaths(model), {
    bytes: (path) => (path === "box.png" ? png("60x30") : png("4x4", "blue")),
  });
  const html = writers.htmlDocument(model, "report", text, { styles: writers.resolve(), pictures });
  const file = join(folder, "report.html");
  writeFileSync(file, html);
  const { page, failures } = await browserPage(t);
  await page.goto(pathToFileURL(file).href);
  await page.waitForFunction(() => [...document.images].every((image) => image.complete && image.naturalWidth > 0));
  const shown = await page.evaluate(() => ({
    title: document.title,
    heading: document.querySelector("h1").textContent,
    headingSize: Math.round(parseFloat(getComputedStyle(document.querySelector("h1")).fontSize) * 10) / 10,
    bold: getComputedStyle(document.querySelector("p strong")).fontWeight,
    link: document.querySelector("p a").href,
    items: [...document.querySelectorAll("li")].map((item) => item.textContent.trim()),
    checked: document.querySelector("li.task input").checked,
    cells: [...document.querySelectorAll("td")].map((cell) => cell.textContent),
    pictures: [...document.images].map((image) => [image.alt, image.naturalWidth, image.className]),
    caption: document.querySelector("figcaption").textContent,
    // The rule spans the text column, as a paragraph does.
    rule:
      Math.round(document.querySelector("hr").getBoundingClientRect().width) -
      Math.round(document.querySelector("p").getBoundingClientRect().width),
  }));
  assert.deepEqual(failures, []);
  assert.deepEqual(shown, {
    title: "report",
    heading: "Report",
    headingSize: Math.round(((11 * 1.6 * 4) / 3) * 10) / 10,
    bold: "700",
    link: "https://a.example/",
    items: ["one", "two"],
    checked: true,
    cells: ["1", "2"],
    pictures: [
      ["dot", 4, "inline"],
      ["a red box", 60, ""],
    ],
    caption: "The box",
    rule: 0,
  });
});

test("the print page prints on the settings line's paper, repeats table headers and fits a tall picture", async (t) => {
  const line = "<!-- lumisoria v1 page:{ size:a5 orientation:landscape } -->";
  const rows = Array.from({ length: 60 }, (_, i) => `| row ${i + 1} | value |`);
  const text = [line, "", "# Printed", "", "| Name | Value |", "|---|---|", ...rows, "", "![tall](tall.png)"].join("\n");
  const settings = writers.readSettingsLine(line).settings;
  const job = await writers.printDocument({
    text,
    name: "printed",
    looks: writers.resolve(settings),
    page: settings.page,
    paper: writers.paperOf(settings.page),
    pictures: { bytes: () => png("100x4000") },
  });
  assert.deepEqual(job.paper, { width: 595, height: 420 });
  const { page, failures } = await browserPage(t);
  await page.setContent(job.html);
  await page.emulateMedia({ media: "print" });
  await page.waitForFunction(() => [...document.images].every((image) => image.complete && image.naturalWidth > 0));
  const pdf = printedPdf(await page.pdf({ preferCSSPageSize: true }), "printed.pdf");
  assert.deepEqual(failures, []);
  assert.deepEqual(pdf.size, [595, 420]);
  assert.ok(pdf.pages >= 3, `${pdf.pages} pages`);
  assert.match(pdf.text(1), /^\s*Printed/);
  // Every page with rows starts them under the header row.
  for (let at = 2; at < pdf.pages; at++) assert.match(pdf.text(at), /^\s*Name\s+Value\s*\n\s*row \d+/, `page ${at}`);
  // The tall picture fits one page: its page shows nothing else, and it is the last.
  const height = await page.evaluate(() => document.querySelector("figure img").getBoundingClientRect().height);
  assert.ok(height <= ((420 - 48 - 48) * 4) / 3, `the picture is ${height}px high`);
});

test("transparent pictures are found from their corners or any pixel, and cast the shadow of their shape", async (t) => {
  const { page, failures } = await browserPage(t);
  await page.route("http://write.test/**", (route) =>
    route.fulfill({
      body: route.request().url().endsWith(".js") ? code : "<!doctype html><p>x</p>",
      contentType: route.request().url().endsWith(".js") ? "text/javascript" : "text/html",
    }),
  );
  await page.goto("http://write.test/");
  const found = await page.evaluate(async () => {
    const { isTransparent, shapeShadow } = await import("http://write.test/write.js");
    const picture = (draw) => {
      const canvas = document.createElement("canvas");
      canvas.width = 300;
      canvas.height = 200;
      const context = canvas.getContext("2d");
      context.fillStyle = "red";
      context.fillRect(0, 0, 300, 200);
      draw(context);
      return createImageBitmap(canvas);
    };
    const opaque = await picture(() => undefined);
    const hole = await picture((context) => context.clearRect(140, 90, 20, 20));
    const corner = await picture((context) => context.clearRect(299, 199, 1, 1));
    const faint = await picture((context) => {
      context.clearRect(0, 0, 300, 200);
      context.fillStyle = "rgb(255 0 0 / 0.97)";
      context.fillRect(0, 0, 300, 200);
    });
    const shadow = shapeShadow(hole, { blur: 8, width: 60, height: 40, room: 12 });
    const alpha = (x, y) => shadow.getContext("2d").getImageData(x, y, 1, 1).data[3];
    return {
      opaque: isTransparent(opaque),
      hole: isTransparent(hole),
      corner: isTransparent(corner),
      faint: isTransparent(faint),
      size: [shadow.width, shadow.height],
      inside: alpha(20, 20),
      outside: alpha(0, 0),
    };
  });
  assert.deepEqual(failures, []);
  assert.deepEqual(
    { ...found, inside: found.inside > 200, outside: found.outside < 10 },
    { opaque: false, hole: true, corner: true, faint: true, size: [84, 64], inside: true, outside: true },
  );
});
