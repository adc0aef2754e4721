import { describe, expect, test } from "vitest";
import { clampZoom, PageViewStore, stepFrom, zoomOf, type Zoom } from "./pageView.svelte";

const a4 = { width: 595, height: 842 };

function storeOf(zoom: unknown, options: { density?: number | null; room?: { width: number; height: number } } = {}) {
  const written: Zoom[] = [];
  let setting = zoom;
  const store = new PageViewStore({
    zoom: () => setting,
    paper: () => a4,
    setZoom: (value) => {
      written.push(value);
      setting = value;
    },
    density: async () => options.density ?? null,
  });
  store.density = options.density ?? null;
  if (options.room) store.setRoom(options.room.width, options.room.height);
  return { store, written };
}

describe("the scale sheets are drawn at", () => {
  test.each<[string, unknown, { density?: number | null; room?: { width: number; height: number } }, number, number]>([
    ["editor draws at the editor's size", "editor", {}, 1, 100],
    ["a percentage at the screen's real size", 150, { density: 144 }, 2.25, 150],
    ["without a density a CSS inch counts as an inch", 50, {}, 0.5, 50],
    ["width fits the paper's width into the room", "width", { room: { width: 1586.6666666666667, height: 900 } }, 2, 200],
    ["height fits the paper's height into the room", "height", { room: { width: 900, height: 561.3333333333334 } }, 0.5, 50],
    ["width on a very narrow window stays at a quarter of real size", "width", { density: 192, room: { width: 20, height: 900 } }, 0.5, 25],
    ["width without a known room draws at 1", "width", {}, 1, 100],
    ["an unknown setting is the editor's size", "huge", {}, 1, 100],
  ])("%s", (_name, zoom, options, scale, percent) => {
    const { store } = storeOf(zoom, options);
    expect(store.scale).toBeCloseTo(scale, 6);
    expect(store.zoomPercent).toBeCloseTo(percent, 6);
  });

  test("the real scale is the density over 96", () => {
    expect(storeOf("editor", { density: 120 }).store.realScale).toBe(1.25);
    expect(storeOf("editor").store.realScale).toBe(1);
  });
});

test.each<[number, number, number | null]>([
  [110, 1, 125],
  [125.3, 1, 150],
  [125, 1, 150],
  [124.6, 1, 150],
  [25, -1, null],
  [400, 1, null],
  [110, -1, 100],
  [100.4, -1, 75],
])("stepping from %s%% in direction %s gives %s", (percent, direction, expected) => {
  expect(stepFrom(percent, direction)).toBe(expected);
});

test.each<[number, number]>([
  [123.456, 123.5],
  [10, 25],
  [1000, 400],
  [99.94, 99.9],
])("a typed %s%% becomes %s%%", (typed, expected) => {
  expect(clampZoom(typed)).toBe(expected);
  expect(zoomOf(typed)).toBe(expected);
});

describe("store actions", () => {
  test("setZoom writes a rounded, clamped percentage or a word; without saving it only shows", () => {
    const { store, written } = storeOf("editor");
    store.setZoom(333.33);
    store.setZoom("width");
    store.setZoom(5);
    expect(written).toEqual([333.3, "width", 25]);
    store.setZoom(200, false);
    expect(store.zoom).toBe(200);
    expect(written).toHaveLength(3);
  });

  test("stepFrom steps from the zoom in force and pinchFrom rounds and clamps", () => {
    const { store } = storeOf(110);
    expect(store.stepFrom(1)).toBe(125);
    expect(store.stepFrom(-1)).toBe(100);
    expect(store.pinchFrom(100, 1.23456)).toBe(123.5);
    expect(store.pinchFrom(300, 2)).toBe(400);
  });

  test("readScreen takes the density; a failed request leaves the one known", async () => {
    let answer: () => Promise<number | null> = async () => 144;
    const store = new PageViewStore({ zoom: () => 100, paper: () => a4, setZoom: () => undefined, density: () => answer() });
    store.readScreen();
    await Promise.resolve();
    await Promise.resolve();
    expect(store.density).toBe(144);
    answer = () => Promise.reject(new Error("no screen"));
    store.readScreen();
    await new Promise((done) => setTimeout(done, 0));
    expect(store.density).toBe(144);
  });
});
