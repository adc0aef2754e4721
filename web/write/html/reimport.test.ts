// @vitest-environment happy-dom
// A page the export wrote gives its styles back when it is opened again.
import { expect, test } from "vitest";
import { exportSheet } from "./document";
import { resolve } from "../../document/looks/looks";
import { readHtmlSettings } from "../../read/htmlSettings";

test.each([
  ["the factory looks", {}],
  [
    "looks of every kind of group",
    {
      text: { font: { family: "Georgia", size: 12 } },
      heading: { 1: { font: { size: 1.35 } } },
      list: { bullet: { gap: 0.5 } },
      quote: { margin: { left: 2 } },
      image: { align: "right", caption: { font: { size: 0.75 } } },
      code: { block: { font: { family: "Fira Mono" } }, inline: { font: { size: 0.8 } } },
    },
  ],
])("%s", (_, settings) => {
  const looks = resolve(settings);
  const page = `<html><head><style>${exportSheet(looks, { styles: looks }, false)}</style></head><body></body></html>`;
  expect(readHtmlSettings(new TextEncoder().encode(page))).toEqual(settings);
});
