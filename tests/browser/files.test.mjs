// The browser platform's file members in Debian's Chromium: file inputs, downloads, refusals.
import { test } from "node:test";
import assert from "node:assert/strict";
import { bundleModule, launchBrowser, serveBuild } from "./harness.mjs";

const facadeBundle = () => bundleModule("web/platform/index.ts", "facade");

let shared;

// One browser and one bundle for all tests; each test gets its own page.
async function openPage(t) {
  shared ??= Promise.all([serveBuild(), launchBrowser(), facadeBundle()]);
  const [site, browser, facade] = await shared;
  const context = await browser.newContext({ acceptDownloads: true });
  t.after(() => context.close());
  const page = await context.newPage();
  await page.route("**/__test/facade.js", (route) => route.fulfill({ body: facade, contentType: "text/javascript" }));
  await page.goto(site.url + "__test/blank");
  await page.evaluate(async () => {
    window.facade = (await import("/__test/facade.js")).default;
  });
  return page;
}

test.after(async () => {
  if (!shared) return;
  const [site, browser] = await shared;
  await browser.close();
  await site.close();
});

// Starts a member in the page, answers its file chooser with `files`, and gives its result.
async function pickWith(page, call, files) {
  const [chooser] = await Promise.all([
    page.waitForEvent("filechooser"),
    page.evaluate((code) => {
      window.picked = new Function("facade", `return ${code}`)(window.facade);
    }, call),
  ]);
  await chooser.setFiles(files);
  return { chooser, result: await page.evaluate(() => window.picked) };
}

const bytesOf = (text) => Buffer.from(text, "utf8");

test("a file of a given extension in capitals is read as bytes", async (t) => {
  const page = await openPage(t);
  const data = Buffer.from([0x50, 0x4b, 0x03, 0x04, 0xff]);
  const { chooser, result } = await pickWith(page, 'facade.pickFile(["docx"])', [
    { name: "X.DOCX", mimeType: "application/octet-stream", buffer: data },
  ]);
  assert.equal(chooser.isMultiple(), false);
  assert.equal(await chooser.element().getAttribute("accept"), ".md,.markdown,.txt,text/markdown,text/plain,.docx");
  assert.deepEqual(Object.keys(result).sort(), ["bytes", "name", "path"]);
  assert.equal(result.path, null);
  assert.equal(result.name, "X.DOCX");
  assert.deepEqual([...Object.values(result.bytes)], [...data]);
});

test("a UTF-8 document keeps its byte-order mark, and bad bytes become U+FFFD", async (t) => {
  const page = await openPage(t);
  const buffer = Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), bytesOf("# Trip ü "), Buffer.from([0xff])]);
  const { result } = await pickWith(page, 'facade.pickFile(["docx"])', [{ name: "Trip.md", mimeType: "text/markdown", buffer }]);
  assert.deepEqual(result, { path: null, name: "Trip.md", text: "\uFEFF# Trip ü \uFFFD", modified: null });
});

test("a cancelled picker gives null and no images", async (t) => {
  const page = await openPage(t);
  const cancelled = (code) =>
    Promise.all([
      page.waitForEvent("filechooser").then((chooser) => chooser.element().dispatchEvent("cancel")),
      page.evaluate((code) => new Function("facade", `return ${code}`)(window.facade), code),
    ]).then(([, answer]) => answer);
  assert.equal(await cancelled("facade.pickFile()"), null);
  assert.deepEqual(await cancelled("facade.pickImages()"), []);
  assert.equal(await page.evaluate(() => document.querySelectorAll("input[type=file]").length), 0);
});

test("pictures are picked several at once with their bytes", async (t) => {
  const page = await openPage(t);
  const { chooser, result } = await pickWith(page, "facade.pickImages()", [
    { name: "a.png", mimeType: "image/png", buffer: Buffer.from([1, 2]) },
    { name: "b.heic", mimeType: "image/heic", buffer: Buffer.from([3]) },
  ]);
  assert.equal(chooser.isMultiple(), true);
  assert.equal(await chooser.element().getAttribute("accept"), "image/*,.heic");
  assert.deepEqual(
    result.map(({ name, bytes }) => [name, Object.values(bytes)]),
    [
      ["a.png", [1, 2]],
      ["b.heic", [3]],
    ],
  );
});

test("saving downloads the file, and its object address is released", async (t) => {
  const page = await openPage(t);
  await page.evaluate(() => {
    window.released = [];
    const revoke = URL.revokeObjectURL.bind(URL);
    URL.revokeObjectURL = (address) => {
      window.released.push(address);
      revoke(address);
    };
  });
  const [download, saved] = await Promise.all([
    page.waitForEvent("download"),
    page.evaluate(() => window.facade.saveAs("# Ü\n", "Trip.md")),
  ]);
  assert.deepEqual(saved, { path: null, name: "Trip.md", modified: null });
  assert.equal(download.suggestedFilename(), "Trip.md");
  const chunks = [];
  for await (const chunk of await download.createReadStream()) chunks.push(chunk);
  assert.equal(Buffer.concat(chunks).toString("utf8"), "# Ü\n");
  assert.equal((await page.evaluate(() => window.released)).length, 1);

  const [exported, made] = await Promise.all([
    page.waitForEvent("download"),
    page.evaluate(() => window.facade.saveWithFormat("Export", null, "Trip", [], "pdf", () => new Uint8Array([37, 80, 68, 70]))),
  ]);
  assert.deepEqual(made, { path: null, name: "Trip.pdf", modified: null, extension: "pdf" });
  assert.equal(exported.suggestedFilename(), "Trip.pdf");
});

test("reading a path rejects with an io file error of the exact text", async (t) => {
  const page = await openPage(t);
  const failure = await page.evaluate(() =>
    window.facade.readFile("/etc/hostname").then(
      () => "resolved",
      (error) => error,
    ),
  );
  assert.deepEqual(failure, { kind: "io", message: "A browser cannot read files by path." });
});

test("a PDF is printed through one hidden frame that replaces the previous one", async (t) => {
  const page = await openPage(t);
  const frames = await page.evaluate(async () => {
    const released = [];
    const revoke = URL.revokeObjectURL.bind(URL);
    URL.revokeObjectURL = (address) => {
      released.push(address);
      revoke(address);
    };
    const pdf = new TextEncoder().encode("%PDF-1.4\n%%EOF\n");
    // A frame that never loads leaves the promise waiting; the test then says so.
    const settle = (printing) =>
      Promise.race([
        printing.then(
          () => "printed",
          (error) => "failed: " + error,
        ),
        new Promise((done) => setTimeout(() => done("waiting"), 3000)),
      ]);
    const first = await settle(window.facade.printPdf(pdf, "One"));
    const firstAddress = document.querySelector("iframe").src;
    const second = await settle(window.facade.printPdf(pdf, "Two"));
    const shown = [...document.querySelectorAll("iframe")];
    return {
      first,
      second,
      count: shown.length,
      title: shown[0].title,
      hidden: shown[0].getAttribute("aria-hidden"),
      tabIndex: shown[0].tabIndex,
      style: [shown[0].style.position, shown[0].style.left, shown[0].style.width, shown[0].style.height, shown[0].style.borderStyle],
      released: released.length === 1 && released[0] === firstAddress,
    };
  });
  assert.deepEqual(frames, {
    first: "printed",
    second: "printed",
    count: 1,
    title: "Two",
    hidden: "true",
    tabIndex: -1,
    style: ["fixed", "-10000px", "600px", "800px", "none"],
    released: true,
  });
});
