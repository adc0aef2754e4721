import { before, test } from "node:test";
import assert from "node:assert/strict";
import { openPageView, pagesBundle, paragraphsText } from "./pagination-page.mjs";

let bundle;
before(async () => {
  bundle = await pagesBundle();
});

const sizes = { page: 600, top: 64, bottom: 64, gap: 28 };
const longText = paragraphsText(80, (i) => 25 + (i % 4) * 6);

// The editor in the page view with a long document, its pages set at the starts of the named paragraphs.
const pageView = (t, { starts = [10, 20, 30, 40], until } = {}) => openPageView(t, bundle, { text: longText, sizes, starts, until });

// Every drawn page break's height against what the pagination state says it should be.
const drawnBreaks = (page) =>
  page.evaluate(() => {
    const { store, pages } = window.__editor;
    const view = store.view();
    const value = view.state.field(pages.paginationField);
    const kept = pages.keptStarts(value.starts, view.state.doc.length);
    return [...document.querySelectorAll(".cm-page-break:not(.first)")].map((element) => {
      const isEnd = element.classList.contains("end");
      const index = isEnd ? kept.length : kept.findIndex((start) => pages.breakPoint(view.state, start).at === view.posAtDOM(element));
      const { sizes } = value.pages;
      const fill = value.fills[index] ?? 0;
      const expected = isEnd ? fill + sizes.bottom : fill + sizes.bottom + sizes.gap + sizes.top;
      return { index, drawn: element.getBoundingClientRect().height / view.scaleY, expected };
    });
  });

test("every drawn page break is as tall as its page's fill, margins and gap", async (t) => {
  const { page, failures } = await pageView(t);
  for (const scrolled of [0, 0.5, 1]) {
    await page.evaluate((share) => {
      const scroller = window.__editor.store.view().scrollDOM;
      scroller.scrollTop = share * (scroller.scrollHeight - scroller.clientHeight);
    }, scrolled);
    await page.waitForFunction(() => document.querySelectorAll(".cm-page-break").length > 0);
    const breaks = await drawnBreaks(page);
    assert.ok(breaks.length > 0);
    for (const { index, drawn, expected } of breaks) {
      assert.ok(index >= 0, "each drawn break belongs to a start");
      assert.ok(Math.abs(drawn - expected) < 0.5, `break ${index}: drawn ${drawn}, expected ${expected}`);
    }
  }
  assert.deepEqual(failures, []);
});

test("a click in a page's bottom blank puts the caret at the end of that page's text; one in the gap is ordinary", async (t) => {
  const { page } = await pageView(t);
  const target = await page.evaluate(() => {
    const { store } = window.__editor;
    const view = store.view();
    const element = document.querySelector(".cm-page-break:not(.end):not(.first)");
    element.scrollIntoView({ block: "center" });
    const rect = element.getBoundingClientRect();
    const edge = parseFloat(element.style.getPropertyValue("--edge"));
    const at = view.posAtDOM(element);
    const line = view.state.doc.lineAt(at);
    // The page's text ends at the end of the paragraph two lines up (a blank line between).
    const end = view.state.doc.line(line.number - 2).to;
    return { x: rect.left + rect.width / 2, blankY: rect.top + edge * view.scaleY * 0.5, gapY: rect.top + (edge + 10) * view.scaleY, end };
  });
  await page.mouse.click(target.x, target.blankY);
  const caret = () => page.evaluate(() => window.__editor.store.view().state.selection.main.head);
  assert.equal(await caret(), target.end);
  await page.keyboard.type("!");
  assert.equal(await page.evaluate((end) => window.__editor.store.getText().slice(end - 5, end + 1), target.end), "ords !");
  // A click in the gap between the sheets lands wherever the editor puts it, not at the page's end.
  await page.mouse.click(target.x, target.gapY);
  assert.notEqual(await caret(), target.end + 1);
});

test("the measurer moves a start that leaves the drawn page too full", async (t) => {
  // Laid out as if everything were still to be measured: the first page holds ten paragraphs, far more than its 600 px.
  const { page } = await pageView(t, { starts: [10, 70], until: 0 });
  const first = await page.evaluate(() => window.__editor.store.view().state.doc.toString().indexOf("Paragraph 10 "));
  await page.waitForFunction(
    ({ first, page: height }) => {
      const { store, pages } = window.__editor;
      const view = store.view();
      const value = view.state.field(pages.paginationField);
      const start = value.starts[0];
      if (start === undefined || start >= first) return false;
      // The drawn first page: from the text's top to the top of the first break.
      const element = document.querySelector(".cm-page-break:not(.end):not(.first)");
      if (!element || view.posAtDOM(element) !== pages.breakPoint(view.state, start).at) return false;
      const content = (element.getBoundingClientRect().top - view.documentTop) / view.scaleY;
      return content <= height + 1 && content > height - 3 * view.defaultLineHeight;
    },
    { first, page: sizes.page },
  );
});

test("zoom draws the sheet at the new size and keeps the point under the pointer", async (t) => {
  const { page } = await pageView(t);
  await page.evaluate(() => {
    const view = window.__editor.store.view();
    view.scrollDOM.scrollTop = 1500;
  });
  // Measuring settles: the fills stay the same over two frames.
  await page.waitForFunction(
    () =>
      new Promise((done) => {
        const { store, pages } = window.__editor;
        const fills = () => JSON.stringify(store.view().state.field(pages.paginationField).fills);
        const first = fills();
        requestAnimationFrame(() => requestAnimationFrame(() => done(fills() === first)));
      }),
  );
  const before = await page.evaluate(() => {
    const view = window.__editor.store.view();
    const rect = view.contentDOM.getBoundingClientRect();
    const y = 300;
    const x = rect.left + rect.width / 2;
    return { width: rect.width, pos: view.posAtCoords({ x, y }), x, y };
  });
  await page.evaluate(({ x, y }) => window.__editor.store.controllers.pageZoom.zoomTo(200, { clientX: x, clientY: y }), before);
  await page.waitForFunction(
    (width) => Math.abs(window.__editor.store.view().contentDOM.getBoundingClientRect().width - 2 * width) < 1,
    before.width,
  );
  const after = await page.evaluate(({ y, pos }) => {
    const view = window.__editor.store.view();
    const rect = view.coordsAtPos(pos);
    return { offset: rect.top - y, line: view.defaultLineHeight, percent: window.__editor.pageView.zoomPercent };
  }, before);
  assert.equal(after.percent, 200);
  // The text that was under the pointer is still there, within a line.
  assert.ok(Math.abs(after.offset) < after.line, `moved by ${after.offset} px`);
});

test("a dense screen lays the page view out at its pixel ratio and draws the rest of the scale; the sheet's ends follow the scroll", async (t) => {
  const { page } = await pageView(t);
  const scales = () =>
    page.evaluate(() => {
      const style = document.querySelector(".editor.page").style;
      const read = (name) => Number(style.getPropertyValue(name));
      return { zoom: read("--page-zoom"), draw: read("--page-draw"), scale: read("--page-scale"), wanted: window.__editor.pageView.scale };
    });
  const ratioOne = await scales();
  assert.deepEqual([ratioOne.zoom, ratioOne.draw * ratioOne.zoom], [1, ratioOne.wanted]);
  await page.evaluate(() => (window.__editor.pageView.pixelRatio = 2));
  await page.waitForFunction(() => document.querySelector(".editor.page").style.getPropertyValue("--page-zoom") === "2");
  const dense = await scales();
  assert.ok(Math.abs(dense.draw - dense.wanted / 2) < 1e-9 && Math.abs(dense.scale - dense.wanted) < 1e-9, JSON.stringify(dense));

  const sheetTop = () => page.evaluate(() => parseFloat(document.querySelector(".editor .sheet").style.getPropertyValue("--sheet-top")));
  const top = await sheetTop();
  assert.ok(Number.isFinite(top));
  await page.evaluate(() => (window.__editor.store.view().scrollDOM.scrollTop += 300));
  await page.waitForFunction(
    (top) =>
      Math.abs(
        parseFloat(document.querySelector(".editor .sheet").style.getPropertyValue("--sheet-top")) -
          (top - 300 * window.__editor.store.view().scaleY),
      ) <= 1,
    top,
  );
});

// The page view scrolled into its text, the point under which a pinch is made, and a sender of a
// platform gesture event there (WebKit's own kind, made here by hand), which resolves two frames
// later with what it left: whether measuring ran, the scroll and where the text under the point is drawn.
async function pinchScene(t) {
  const { page } = await pageView(t);
  await page.evaluate(() => (window.__editor.store.view().scrollDOM.scrollTop = 1500));
  const before = await page.evaluate(() => {
    const view = window.__editor.store.view();
    const rect = view.contentDOM.getBoundingClientRect();
    const x = rect.left + rect.width / 2;
    return {
      width: rect.width,
      pos: view.posAtCoords({ x, y: 300 }),
      x,
      y: 300,
      percent: window.__editor.pageView.zoomPercent,
      top: view.scrollDOM.scrollTop,
    };
  });
  const gesture = (type, scale) =>
    page.evaluate(
      ({ type, scale, x, y, pos }) => {
        const event = new Event(type, { bubbles: true, cancelable: true });
        Object.assign(event, { scale, clientX: x, clientY: y });
        const view = window.__editor.store.view();
        let measured = false;
        view.requestMeasure({ read: () => (measured = true) });
        view.contentDOM.dispatchEvent(event);
        const sent = { isPrevented: event.defaultPrevented, pinch: window.__editor.pageView.pinch };
        // The measuring asked for before the step runs in the next frame, unless it is held.
        return new Promise((done) =>
          requestAnimationFrame(() =>
            requestAnimationFrame(() =>
              done({
                ...sent,
                measured,
                top: view.scrollDOM.scrollTop,
                offset: view.coordsAtPos(pos).top - y,
                line: view.defaultLineHeight,
              }),
            ),
          ),
        );
      },
      { type, scale, ...before },
    );
  return { page, before, gesture };
}

test("a pinch's gesture events zoom live from where it began, settle keeping the point, and are not zoomed twice by a Ctrl+wheel beside them", async (t) => {
  const { page, before, gesture } = await pinchScene(t);
  // A Ctrl+wheel beside the pinch's gesture events is not taken as a second zoom.
  const wheel = () =>
    page.evaluate(({ x, y }) => {
      const event = new WheelEvent("wheel", { deltaY: -100, ctrlKey: true, clientX: x, clientY: y, bubbles: true, cancelable: true });
      window.__editor.store.view().contentDOM.dispatchEvent(event);
      return event.defaultPrevented;
    }, before);
  assert.equal((await gesture("gesturestart", 1)).isPrevented, true);
  assert.equal(await wheel(), false);
  const live = [await gesture("gesturechange", 1.5), await gesture("gesturechange", 2)];
  assert.deepEqual(
    live.map((step) => step.pinch),
    [Math.round(before.percent * 15) / 10, Math.round(before.percent * 20) / 10],
  );
  const ended = await gesture("gestureend", 2);
  assert.equal(ended.pinch, null);
  await page.waitForFunction(
    (width) => Math.abs(window.__editor.store.view().contentDOM.getBoundingClientRect().width - 2 * width) < 1,
    before.width,
  );
  const after = await page.evaluate(({ y, pos }) => {
    const { store, pageView, settings } = window.__editor;
    const view = store.view();
    return {
      offset: view.coordsAtPos(pos).top - y,
      line: view.defaultLineHeight,
      percent: pageView.zoomPercent,
      saved: settings.editor.page.zoom,
    };
  }, before);
  assert.equal(after.percent, before.percent * 2);
  assert.equal(after.saved, before.percent * 2);
  assert.ok(Math.abs(after.offset) < after.line, `moved by ${after.offset} px`);
  // Between pinches a mouse's Ctrl+wheel zooms as before.
  assert.equal(await wheel(), true);
});

test("a live pinch moves the sheet without scrolling and measures nothing until it ends, then scrolls to where it was drawn", async (t) => {
  const { page, before, gesture } = await pinchScene(t);
  await gesture("gesturestart", 1);
  // The first step reads the place under the fingers; from then on nothing is measured.
  await gesture("gesturechange", 1.3);
  const live = await gesture("gesturechange", 1.6);
  assert.equal(live.measured, false);
  assert.equal(live.top, before.top);
  // The text under the fingers stays under them: the sheet is moved, not scrolled.
  assert.ok(Math.abs(live.offset) < 2 * live.line, `drawn ${live.offset} px away`);
  const ended = await gesture("gestureend", 1.6);
  assert.equal(ended.measured, true);
  assert.notEqual(ended.top, before.top);
  assert.ok(Math.abs(ended.offset) < 2 * ended.line, `settled ${ended.offset} px away`);
  assert.equal(await page.evaluate(() => window.__editor.store.view().contentDOM.style.translate), "");
});

test("a new document look anchors a line shown at the top of the page view until the pages are laid out again; the wheel lets go at once", async (t) => {
  const { page } = await pageView(t);
  const anchored = await page.evaluate(() => {
    const { store, pages } = window.__editor;
    const view = store.view();
    view.scrollDOM.scrollTop = 1500;
    return new Promise((done) =>
      requestAnimationFrame(() => {
        store.setDocumentSettings("<!-- lumisoria v1 -->");
        const anchor = view.state.field(pages.anchorField);
        done({ anchor, text: anchor && view.state.sliceDoc(anchor.pos, anchor.pos + 10), height: view.scrollDOM.clientHeight });
      }),
    );
  });
  assert.equal(anchored.anchor?.isWaiting, true);
  // A paragraph's first line, within the upper half of the view.
  assert.equal(anchored.text, "Paragraph ");
  assert.ok(anchored.anchor.margin > -1 && anchored.anchor.margin < anchored.height, `margin ${anchored.anchor.margin}`);
  const released = await page.evaluate(() => {
    const { store, pages } = window.__editor;
    const view = store.view();
    view.contentDOM.dispatchEvent(new WheelEvent("wheel", { deltaY: 10, bubbles: true }));
    return view.state.field(pages.anchorField);
  });
  assert.equal(released, null);
});

// A long table under a header row, with page 2 starting at its row 12 once the repeated header is drawn; `style` is
// added to the page first.
async function tablePages(t, header, style = "") {
  const rows = Array.from({ length: 60 }, (_, i) => `| cell ${i} | more ${i} |`).join("\n");
  const table = `Paragraph 0 intro\n\n${header}\n|---|---|\n${rows}\n`;
  const opened = await openPageView(t, bundle, { text: table, sizes, starts: [] });
  if (style) await opened.page.addStyleTag({ content: style });
  await opened.page.evaluate(() => {
    const { store, pages } = window.__editor;
    const view = store.view();
    const at = view.state.doc.toString().indexOf("| cell 12 |");
    pages.sendPages(view, { separator: "full", sizes: window.__state().pages.sizes, starts: [at] });
  });
  await opened.page.waitForFunction(() => document.querySelector(".cm-page-header .cm-table-header .cm-table-cell") !== null);
  return opened;
}

test("a page starting inside a table repeats the drawn header row; the row before ends the page", async (t) => {
  const { page } = await tablePages(t, "| **Name** | Value |");
  const drawn = await page.evaluate(() => ({
    // Cells begin with a word joiner, which the text does not hold.
    header: document
      .querySelector(".cm-page-header .cm-table-header")
      .innerText.replace(/\u2060/g, "")
      .replace(/\s+/g, " ")
      .trim(),
    end: document
      .querySelector(".cm-page-table-end")
      ?.innerText.replace(/\u2060/g, "")
      .replace(/\s+/g, " ")
      .trim(),
  }));
  assert.match(drawn.header, /^Name\s*Value$/);
  assert.match(drawn.end, /^cell 11\s*more 11$/);
});

test("a repeated table header takes the header's own letter spacing, as the header row does, and keeps the page layout", async (t) => {
  // The header's spacing as the look properties write it on the root.
  const { page, failures } = await tablePages(t, "| Name | Value |", ".editor { --table-header--letter-spacing: 0.12 !important; }");
  await page.waitForFunction((count) => window.__state().fills.length === count, 2);
  const drawn = await page.evaluate(() => {
    const look = (line) => {
      const cell = line.querySelector(".cm-table-cell");
      const style = getComputedStyle(cell);
      const borders = parseFloat(getComputedStyle(line).borderTopWidth) + parseFloat(getComputedStyle(line).borderBottomWidth);
      // The row without the block's spacing, which only the row in the flow has.
      const height = line.getBoundingClientRect().height - borders;
      return { spacing: parseFloat(style.letterSpacing) || 0, size: parseFloat(style.fontSize), height };
    };
    return {
      flow: look(document.querySelector(".cm-content > .cm-line.cm-table-header")),
      repeated: look(document.querySelector(".cm-page-header .cm-table-header")),
      body: look(document.querySelector(".cm-content > .cm-line.cm-table-row:not(.cm-table-header)")),
    };
  });
  assert.ok(Math.abs(drawn.flow.spacing - 0.12 * drawn.flow.size) < 0.01, `header row spacing ${drawn.flow.spacing}`);
  assert.ok(Math.abs(drawn.repeated.spacing - drawn.flow.spacing) < 0.01, `repeated ${drawn.repeated.spacing}, row ${drawn.flow.spacing}`);
  assert.ok(Math.abs(drawn.body.spacing) < 0.01, "body rows keep their own spacing");
  assert.ok(Math.abs(drawn.repeated.height - drawn.flow.height) < 0.5, `repeated ${drawn.repeated.height}, row ${drawn.flow.height}`);
  for (const { index, drawn: height, expected } of await drawnBreaks(page)) {
    assert.ok(Math.abs(height - expected) < 0.5, `break ${index}: drawn ${height}, expected ${expected}`);
  }
  assert.deepEqual(failures, []);
});

test("running rows draw in the breaks with their page's number, and the first page's header above the text", async (t) => {
  const { page } = await pageView(t);
  await page.evaluate(() => {
    const { store, pages } = window.__editor;
    const run = (text) => ({ ...window.__editor.noMarks, text });
    pages.sendRunning(store.view(), {
      header: { cells: [[run("Head")], [run("{{page.heading}}")]], align: [null, "right"], dashes: [3, 3] },
      footer: { cells: [[run("{{page.number}} of {{page.count}}")]], align: ["center"], dashes: [3] },
      first: null,
      values: {},
      headings: [{ text: "Second part", level: 1, page: 2 }],
      distances: { header: 20, footer: 20 },
    });
    store.view().scrollDOM.scrollTop = 0;
  });
  await page.waitForFunction(() => document.querySelector(".cm-page-break.first .cm-running.header") !== null);
  const drawn = await page.evaluate(() => {
    const texts = (selector) => [...document.querySelectorAll(selector)].map((element) => element.innerText.replace(/\s+/g, " ").trim());
    const first = document.querySelector(".cm-page-break:not(.first):not(.end)");
    return {
      top: texts(".cm-page-break.first .cm-running.header"),
      footer: [...first.querySelectorAll(".cm-running.footer")].map((element) => element.innerText.trim()),
      header: [...first.querySelectorAll(".cm-running.header .cell")].map((element) => element.innerText.trim()),
      align: getComputedStyle(first.querySelector(".cm-running.footer .cell")).textAlign,
    };
  });
  assert.deepEqual(drawn.top, ["Head"]);
  assert.deepEqual(drawn.footer, ["1 of 5"]);
  assert.deepEqual(drawn.header, ["Head", "Second part"]);
  assert.equal(drawn.align, "center");
});
