import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { EditorState } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import type { LayoutAnswer, LayoutOptions } from "../../layout";
import { LayoutCancelled } from "../../layout";
import type { PagesRecord, RunningRecord } from "../pagination";
import type { PageSource } from "../../write/options";
import { resolve } from "../../document";
import { PageLayoutController, type LayoutSettings } from "./controller";

interface Call {
  text: string;
  isWarm: boolean;
  settle(answer: Partial<LayoutAnswer> | Error): void;
}

const answerOf = (part: Partial<LayoutAnswer>): LayoutAnswer => ({
  starts: [],
  forced: [],
  margins: { top: 48, bottom: 48 },
  headings: [],
  heights: [],
  ...part,
});

function setUp(text: string, options: { isPage?: boolean; separator?: string; blockTo?: number } = {}) {
  let state = EditorState.create({ doc: text });
  const view = {
    get state() {
      return state;
    },
    lineBlockAtHeight: () => ({ to: options.blockTo ?? 0 }),
  } as unknown as EditorView;
  const pages: (PagesRecord | null)[] = [];
  const running: (RunningRecord | null)[] = [];
  const forced: number[][] = [];
  const calls: Call[] = [];
  const waiting: boolean[] = [];
  const events: string[] = [];
  let isPage = options.isPage ?? true;
  const settings: LayoutSettings = {
    editor: { page: { separator: options.separator ?? "full", gap: 28 } },
    page: { margin: { top: 48, bottom: 48 }, header: { margin: 20 }, footer: { margin: 30 } },
    paper: { format: "a4", width: 595, height: 842 },
    ownSettings: { page: { footer: { content: "| {{page.number}} / {{page.count}} |\n|---|" } } },
    looks: resolve({ heading: { break: { before: "page" } } }),
  };
  const source: PageSource = {
    options: async () => {
      events.push("options");
      return { file: "Doc" };
    },
    sizes: () => ({}),
    values: () => ({ file: "Doc", date: "1.1.2027", title: null, author: null, meta: {} }),
  };
  const controller = new PageLayoutController({
    host: {
      view: () => view,
      isPageView: () => isPage,
      isSectionFocused: () => false,
      setWaiting: (is) => waiting.push(is),
      fadeIn: () => undefined,
      setMargins: () => undefined,
    },
    settings,
    source: () => source,
    layOut: (text: string, _options: LayoutOptions, isWarm = false) =>
      new Promise<LayoutAnswer>((resolve, reject) =>
        calls.push({ text, isWarm, settle: (answer) => (answer instanceof Error ? reject(answer) : resolve(answerOf(answer))) }),
      ),
    prepare: () => events.push("prepare"),
    send: {
      sendPages: (_view, record) => pages.push(record),
      sendRunning: (_view, record) => running.push(record),
      holdBreaks: () => forced.push([-1]),
      sendForced: (_view, offsets) => forced.push([...offsets]),
    },
  });
  return {
    controller,
    pages,
    running,
    forced,
    calls,
    waiting,
    events,
    type: (insert: string) => (state = state.update({ changes: { from: state.doc.length, insert } }).state),
    setPage: (is: boolean) => (isPage = is),
  };
}

// Lets the promises of a layout run settle.
const flush = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("page layout scheduling", () => {
  it("lays out 400 ms after the last keystroke", async () => {
    const { controller, calls, type } = setUp("Text\n");
    controller.schedule();
    await vi.advanceTimersByTimeAsync(300);
    type("a");
    controller.schedule();
    await vi.advanceTimersByTimeAsync(399);
    expect(calls).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(calls.map((call) => call.text)).toEqual(["Text\na"]);
    expect(controller.isPending).toBe(true);
    calls[0].settle({ starts: [] });
    await flush();
    expect(controller.isPending).toBe(false);
    expect(controller.isLaid).toBe(true);
  });

  it("waits as long as the last layout took when that is longer", async () => {
    const { controller, calls } = setUp("Text\n");
    controller.schedule();
    await vi.advanceTimersByTimeAsync(400);
    await vi.advanceTimersByTimeAsync(900);
    calls[0].settle({});
    await flush();
    expect(controller.took).toBeGreaterThanOrEqual(900);
    controller.schedule();
    await vi.advanceTimersByTimeAsync(899);
    expect(calls).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(2);
    expect(calls).toHaveLength(2);
  });

  it("sends the shape at once, then the answer's starts, forced breaks, heights in pixels and shape with its margins", async () => {
    const { controller, calls, pages } = setUp("Text\n");
    controller.schedule();
    expect(pages).toEqual([{ separator: "full", sizes: { page: ((842 - 96) * 4) / 3, top: 64, bottom: 64, gap: 28 } }]);
    await vi.advanceTimersByTimeAsync(400);
    calls[0].settle({ starts: [3], forced: [3], heights: [[0, 5, 15]], margins: { top: 60, bottom: 48 } });
    await flush();
    expect(pages[1]).toEqual({
      separator: "full",
      sizes: { page: ((842 - 108) * 4) / 3, top: 80, bottom: 64, gap: 28 },
      starts: [3],
      forced: [3],
      heights: [[0, 5, 20]],
    });
  });

  it("switches the pages and running rows off at once when the view leaves the pages or the separator is none", async () => {
    const { controller, calls, pages, running, setPage } = setUp("Text\n");
    controller.schedule(true);
    await flush();
    calls[0].settle({});
    await flush();
    expect(running.at(-1)?.footer).not.toBeNull();
    setPage(false);
    controller.schedule();
    expect(pages.at(-1)).toBeNull();
    expect(running.at(-1)).toBeNull();
    expect(controller.isPending).toBe(false);
    expect(controller.isReady).toBe(true);
    await vi.advanceTimersByTimeAsync(1000);
    expect(calls).toHaveLength(1);
    const none = setUp("Text\n", { separator: "none" });
    none.controller.schedule(true);
    await vi.advanceTimersByTimeAsync(1000);
    expect(none.calls).toHaveLength(0);
  });

  it("drops an answer for a text that changed meanwhile", async () => {
    const { controller, calls, pages, type } = setUp("Text\n");
    controller.schedule();
    await vi.advanceTimersByTimeAsync(400);
    type("more");
    calls[0].settle({ starts: [2] });
    await flush();
    expect(pages.every((record) => record?.starts === undefined)).toBe(true);
    expect(controller.isLaid).toBe(false);
  });

  it("is silent about a cancelled layout and logs any other failure, counting as laid out with what it had", async () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { controller, calls, pages } = setUp("Text\n");
    controller.schedule();
    await vi.advanceTimersByTimeAsync(400);
    calls[0].settle(new LayoutCancelled());
    await flush();
    expect(logged).not.toHaveBeenCalled();
    controller.schedule();
    await vi.advanceTimersByTimeAsync(400);
    const failure = new Error("The font Inter could not be loaded.");
    calls[1].settle(failure);
    await flush();
    expect(logged).toHaveBeenCalledWith("Page View could not be laid out:", failure);
    expect(pages.filter((record) => record?.starts)).toEqual([]);
    expect(controller.isLaid).toBe(true);
    expect(controller.isPending).toBe(false);
  });
});

describe("opening the page view", () => {
  const long = Array.from({ length: 400 }, (_, i) => `Paragraph ${i} with some words.`).join("\n\n") + "\n";

  it("hides the text, lays the head out first and then the whole text", async () => {
    const { controller, calls, pages, waiting } = setUp(long, { blockTo: 2000 });
    controller.anew();
    expect(waiting).toEqual([true]);
    await flush();
    const cut = long.indexOf("\n\n", 2000);
    expect(calls[0].text).toBe(long.slice(0, cut));
    calls[0].settle({ starts: [700, 1400, 1990] });
    await flush();
    expect(pages.at(-1)).toMatchObject({ starts: [700, 1400], until: 1401 });
    await vi.advanceTimersByTimeAsync(50);
    expect(waiting).toEqual([true, false]);
    expect(calls[1].text).toBe(long);
    calls[1].settle({ starts: [700, 1400, 2100, 2800] });
    await flush();
    expect(pages.at(-1)).toMatchObject({ starts: [700, 1400, 2100, 2800] });
    expect(pages.at(-1)).not.toHaveProperty("until");
  });

  it("shows the text after 300 ms at the latest and lays a short text out whole", async () => {
    const { controller, calls, waiting } = setUp("Short text\n", { blockTo: 2000 });
    controller.schedule(true);
    await flush();
    expect(calls.map((call) => call.text)).toEqual(["Short text\n"]);
    await vi.advanceTimersByTimeAsync(299);
    expect(waiting).toEqual([true]);
    await vi.advanceTimersByTimeAsync(100);
    expect(waiting).toEqual([true, false]);
  });

  it("lays nothing out after a load while the page view is off", async () => {
    const { controller, calls, events } = setUp("Text\n", { isPage: false });
    controller.anew();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(calls).toHaveLength(0);
    expect(events).toEqual([]);
  });

  it("starts the worker when the page view opens, before the options are gathered, and not for an edit", async () => {
    const { controller, calls, events, type } = setUp("Text\n");
    controller.schedule(true);
    expect(events).toEqual(["prepare"]);
    await flush();
    expect(events).toEqual(["prepare", "options"]);
    calls[0].settle({});
    await flush();
    type(" more");
    controller.schedule();
    await vi.advanceTimersByTimeAsync(400);
    expect(events).toEqual(["prepare", "options", "options"]);
  });
});

describe("forced breaks", () => {
  it("holds when on, lays out at once and sends the forced offsets 150 ms later", async () => {
    const text = "# One\n\nText\n\n# Two\n";
    const { controller, calls, forced } = setUp(text);
    expect(controller.hold()).toBe(true);
    controller.force();
    await flush();
    expect(calls).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(150);
    expect(forced).toEqual([[-1], [text.indexOf(" Two")]]);
    const off = setUp(text, { isPage: false });
    expect(off.controller.hold()).toBe(false);
    off.controller.force();
    await vi.advanceTimersByTimeAsync(150);
    expect([off.calls, off.forced, off.pages]).toEqual([[], [], []]);
  });
});
