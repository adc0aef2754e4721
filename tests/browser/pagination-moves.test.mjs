import { before, test } from "node:test";
import assert from "node:assert/strict";
import { openPageView, pagesBundle, paragraphsText } from "./pagination-page.mjs";

let bundle;
before(async () => {
  bundle = await pagesBundle();
});

const text = paragraphsText(30, () => 30);

// The page view of the text with pages of `page` px beginning at the named paragraphs.
const laidOut = (t, { page, starts }) => openPageView(t, bundle, { text, sizes: { page, top: 64, bottom: 64, gap: 28 }, starts });

// Waits for a condition in the page, naming it and the anchor when it does not come.
async function until(page, condition, argument) {
  await page.waitForFunction(condition, argument).catch(async (error) => {
    const anchor = await page.evaluate(() => JSON.stringify(window.__editor.store.view().state.field(window.__editor.pages.anchorField)));
    throw new Error(`${error.message}\nwaiting for: ${condition}\nanchor: ${anchor}`);
  });
}

// The drawn content height from an offset's line top to the top of what is drawn at another offset
// (its break included), or to the end of the text for null; unscaled.
function contentBetween(from, to) {
  const view = window.__editor.store.view();
  const textOf = (block) => (Array.isArray(block.type) ? block.type.filter((part) => part.type === 0) : [block]);
  const top = textOf(view.lineBlockAt(from))[0].top;
  const bottom = to === null ? textOf(view.lineBlockAt(view.state.doc.length)).at(-1).bottom : view.lineBlockAt(to).top;
  return (bottom - top) / view.scaleY;
}

test("a waiting layout keeps the old breaks drawn, then shows at once with fills from the drawn text", async (t) => {
  const { page } = await laidOut(t, { page: 3000, starts: [4] });
  await page.evaluate(`window.__content = ${contentBetween}`);
  const waited = await page.evaluate(() => {
    const { store, pages } = window.__editor;
    const view = store.view();
    const { pages: record } = window.__state();
    pages.sendPages(view, { separator: record.separator, sizes: { ...record.sizes }, starts: [window.__at(5)] });
    return { starts: window.__state().starts, isPending: window.__state().pending !== null };
  });
  assert.deepEqual(waited, { starts: [await page.evaluate(() => window.__at(4))], isPending: true });
  // Completed by the next measuring, its first page's blank already what the drawn text leaves.
  await page.waitForFunction(
    () =>
      window.__state().starts[0] === window.__at(5) &&
      window.__state().pending === null &&
      Math.abs(window.__state().fills[0] - (3000 - window.__content(0, window.__at(5)))) <= 2,
  );
});

test("a forced break on the last page adds a page; unforced again, the two pages become one", async (t) => {
  const { page } = await laidOut(t, { page: 3000, starts: [10] });
  await page.evaluate(`window.__content = ${contentBetween}`);
  const forced = await page.evaluate(() => window.__at(25));
  await page.evaluate((at) => {
    const { store, pages } = window.__editor;
    const view = store.view();
    view.dispatch({ scrollIntoView: true, selection: { anchor: at } });
    pages.sendForced(view, [at]);
  }, forced);
  await page.waitForFunction((at) => window.__state().starts.includes(at), forced);
  // The new last page's blank is the page less the text after the break.
  await page.waitForFunction(
    (at) => window.__state().fills.length === 3 && Math.abs(window.__state().fills[2] - (3000 - window.__content(at, null))) <= 2,
    forced,
  );
  await page.evaluate(() => window.__editor.pages.sendForced(window.__editor.store.view(), []));
  await page.waitForFunction((at) => !window.__state().starts.includes(at) && window.__state().starts.length === 1, forced);
});

test("jumping to a position on page 3 shows that page from its top edge, at once with reduced motion", async (t) => {
  const { page } = await laidOut(t, { page: 900, starts: [8, 16] });
  await page.emulateMedia({ reducedMotion: "reduce" });
  const at = await page.evaluate(() => window.__at(18));
  const seen = await page.evaluate((pos) => {
    const { store, pages } = window.__editor;
    const view = store.view();
    pages.scrollToPosition(view, pos);
    // The sheet's top edge: the top of the page's text less its top margin.
    const start = window.__state().starts[1];
    const block = view.lineBlockAt(start);
    const text = (Array.isArray(block.type) ? block.type : [block]).find((part) => part.type === 0);
    const edge = view.documentTop + (text.top - 64 * view.scaleY);
    const padding = parseFloat(getComputedStyle(view.scrollDOM).paddingTop) * view.scaleY;
    return { edge: edge - view.scrollDOM.getBoundingClientRect().top, scrolled: view.scrollDOM.scrollTop, padding };
  }, at);
  assert.ok(seen.scrolled > 0);
  // The window's gap shows above the sheet: the scroller's top padding (the page gap) less 5 px.
  assert.ok(seen.padding > 5 && Math.abs(seen.edge - (seen.padding - 5)) <= 1, JSON.stringify(seen));
  const first = await page.evaluate(() => {
    const { store, pages } = window.__editor;
    pages.scrollToPosition(store.view(), 5);
    return store.view().scrollDOM.scrollTop;
  });
  assert.equal(first, 0);
});

test("with reduced motion a jump over text not yet drawn is aimed again once that text is drawn", async (t) => {
  // The heading ending page 3 is drawn taller than the editor estimates it before drawing it.
  const headed = text.replace("Paragraph 23 ", "## Paragraph 23 ");
  const { page } = await openPageView(t, bundle, { text: headed, sizes: { page: 900, top: 64, bottom: 64, gap: 28 }, starts: [8, 16, 24] });
  await page.emulateMedia({ reducedMotion: "reduce" });
  const jumped = await page.evaluate(() => {
    const { store, pages } = window.__editor;
    const view = store.view();
    const isDrawn = view.coordsAtPos(window.__at(23)) !== null;
    pages.scrollToPosition(view, window.__at(26));
    return { isDrawn, scrolled: view.scrollDOM.scrollTop };
  });
  assert.deepEqual({ isDrawn: jumped.isDrawn, isScrolled: jumped.scrolled > 0 }, { isDrawn: false, isScrolled: true });
  // Page 4 shows from its top edge, the scroller's top padding less 5 px below the top.
  await until(page, () => {
    const view = window.__editor.store.view();
    const block = view.lineBlockAt(window.__at(24));
    const text = (Array.isArray(block.type) ? block.type : [block]).find((part) => part.type === 0);
    const edge = view.documentTop + text.top - 64 * view.scaleY - view.scrollDOM.getBoundingClientRect().top;
    const padding = parseFloat(getComputedStyle(view.scrollDOM).paddingTop) * view.scaleY;
    return view.coordsAtPos(window.__at(24), 1) !== null && Math.abs(edge - (padding - 5)) <= 1;
  });
});

test("an anchor keeps the paragraph at the top while the text reflows, until the layout comes and a moment after; the wheel lets go", async (t) => {
  const { page } = await laidOut(t, { page: 900, starts: [8, 16] });
  await page.evaluate(() => {
    const view = window.__editor.store.view();
    view.scrollDOM.scrollTop = view.lineBlockAt(window.__at(20)).top - 10;
  });
  await until(page, () => window.__editor.store.view().coordsAtPos(window.__at(20), 1) !== null);
  // Where the anchored line stands as the anchor is taken.
  const anchored = await page.evaluate(() => {
    const { store, pages } = window.__editor;
    const view = store.view();
    view.dispatch({ effects: pages.scrollAnchorEffects(view) });
    const anchor = view.state.field(pages.anchorField);
    return { pos: anchor.pos, isWaiting: anchor.isWaiting, top: view.coordsAtPos(anchor.pos, 1).top };
  });
  assert.equal(anchored.isWaiting, true);
  // The text above grows: a larger font reflows everything. The editor keeps a line of its own in
  // place as it measures; the first frame drawn after the change already shows the paragraph
  // where it was, without that keeping added to the anchor's.
  const first = await page.evaluate((pos) => {
    const view = window.__editor.store.view();
    const style = document.createElement("style");
    style.textContent = ".cm-content { font-size: 19px !important; }";
    document.head.append(style);
    view.requestMeasure();
    // Asked after the editor's measuring, so called once that is done, before the frame is drawn.
    return new Promise((done) => requestAnimationFrame(() => done(view.coordsAtPos(pos, 1)?.top ?? null)));
  }, anchored.pos);
  assert.ok(first !== null && Math.abs(first - anchored.top) <= 1, JSON.stringify({ first, anchored }));
  await until(
    page,
    ({ pos, top }) => {
      const view = window.__editor.store.view();
      const now = view.coordsAtPos(pos, 1)?.top;
      return now !== undefined && Math.abs(now - top) <= 1 && view.state.field(window.__editor.pages.anchorField) !== null;
    },
    anchored,
  );
  // The layout arrives: 250 ms later the anchor lets go.
  await page.evaluate(() => {
    const { store, pages } = window.__editor;
    const { pages: record } = window.__state();
    pages.sendPages(store.view(), { separator: "dashed", sizes: record.sizes, starts: [window.__at(6), window.__at(12)] });
  });
  assert.equal(await page.evaluate(() => window.__editor.store.view().state.field(window.__editor.pages.anchorField).isWaiting), false);
  await until(page, () => window.__editor.store.view().state.field(window.__editor.pages.anchorField) === null);
  // A new anchor goes at once with the wheel.
  await page.evaluate(() => {
    const { store, pages } = window.__editor;
    store.view().dispatch({ effects: pages.scrollAnchorEffects(store.view()) });
  });
  await page.mouse.move(450, 300);
  await page.mouse.wheel(0, 100);
  await until(page, () => window.__editor.store.view().state.field(window.__editor.pages.anchorField) === null);
});

test("the outline's jump to a heading and the caret's scroll bring the page they lie on to the top", async (t) => {
  // Paragraph 18 is a heading, on page 3; paragraph 10 lies inside page 2.
  const headed = text.replace("Paragraph 18 ", "## Paragraph 18 ");
  const { page } = await openPageView(t, bundle, { text: headed, sizes: { page: 900, top: 64, bottom: 64, gap: 28 }, starts: [8, 16] });
  await page.emulateMedia({ reducedMotion: "reduce" });
  // Where the sheet of the page starting at paragraph n begins below the scroller's top (screen
  // pixels), with the scroller's top padding (the window's gap) and the caret, once it stands
  // where asked: the scroll can finish a few frames later on a busy machine.
  const edgeOf = (n, target) =>
    page
      .waitForFunction(
        ([n, target]) => {
          const view = window.__editor.store.view();
          const block = view.lineBlockAt(window.__at(n));
          const text = (Array.isArray(block.type) ? block.type : [block]).find((part) => part.type === 0);
          const edge = view.documentTop + text.top - 64 * view.scaleY - view.scrollDOM.getBoundingClientRect().top;
          const padding = parseFloat(getComputedStyle(view.scrollDOM).paddingTop) * view.scaleY;
          const found = { edge, padding, scale: view.scaleY, scrolled: view.scrollDOM.scrollTop, head: view.state.selection.main.head };
          const wanted = target === "jump" ? padding - 5 : 28 * view.scaleY;
          window.__lastEdge = found;
          return Math.abs(edge - wanted) <= 1 && found.scrolled > 0 ? found : null;
        },
        [n, target],
        { timeout: 30000 },
      )
      .then((handle) => handle.jsonValue())
      .catch(() => page.evaluate(() => window.__lastEdge));
  const at = (n) => page.evaluate((n) => window.__at(n), n);

  // The outline knows the heading once the parse has reached it, which a busy machine delays: the
  // jump is asked again until the caret goes.
  await page.waitForFunction(
    () => {
      const { store } = window.__editor;
      if (store.view().state.selection.main.head === 0) store.selectSection(0);
      return store.view().state.selection.main.head !== 0;
    },
    null,
    { timeout: 30000 },
  );
  const jumped = await edgeOf(16, "jump");
  assert.ok(jumped.scrolled > 0 && Math.abs(jumped.edge - (jumped.padding - 5)) <= 1, JSON.stringify(jumped));
  assert.equal(jumped.head, await at(18));

  await page.evaluate(
    (pos) => {
      const { store } = window.__editor;
      store.view().dispatch({ selection: { anchor: pos } });
      store.scrollToCaret();
    },
    (await at(10)) + 4,
  );
  // The page's sheet shows from its top with the page gap above it.
  const shown = await edgeOf(8, "caret");
  assert.ok(Math.abs(shown.edge - 28 * shown.scale) <= 1, JSON.stringify(shown));
});

test("a caret sent to the end is followed while the pages drawn there keep changing, not only for a fixed count of frames", async (t) => {
  const { page } = await openPageView(t, bundle, {
    text: paragraphsText(60, () => 30),
    sizes: { page: 300, top: 32, bottom: 32, gap: 28 },
    starts: Array.from({ length: 29 }, (_, i) => 2 * i + 2),
  });
  await page.evaluate(() => {
    const { store, pages } = window.__editor;
    const view = store.view();
    const end = view.state.doc.length;
    view.dispatch({ selection: { anchor: end }, scrollIntoView: true, userEvent: "select" });
    // The layout there goes on changing for longer than a settle counts frames: every few frames
    // the breaks grow, pushing the caret down, as the measurer's corrections do.
    const { pages: record } = window.__state();
    let frame = 0;
    const grow = () => {
      frame++;
      if (frame % 5 === 0) pages.sendPages(view, { ...record, sizes: { ...record.sizes, gap: 28 + frame * 2 } });
      if (frame < 120) requestAnimationFrame(grow);
      else window.__grown = true;
    };
    requestAnimationFrame(grow);
  });
  await page.waitForFunction(() => window.__grown === true);
  await page.waitForFunction(() => {
    const view = window.__editor.store.view();
    const caret = view.coordsAtPos(view.state.selection.main.head);
    const frame = view.scrollDOM.getBoundingClientRect();
    return caret !== null && caret.top >= frame.top && caret.bottom <= frame.bottom;
  });
});
