// @vitest-environment happy-dom
import { afterEach, expect, test, vi } from "vitest";
import { capsule } from "./capsule";

afterEach(() => vi.restoreAllMocks());

const frame = () => new Promise((done) => requestAnimationFrame(done));

test("the row is marked with the first frame, reading no layout while the window is still being made", async () => {
  document.body.innerHTML = `<div class="row"><div class="group">
    <span class="button" id="first"><span class="glyph" style="--x: 1px"></span></span>
    <span class="button" id="last"></span></div></div>`;
  const row = document.querySelector<HTMLElement>(".row")!;
  const [first, last] = [document.getElementById("first")!, document.getElementById("last")!];
  const reads = vi.spyOn(Element.prototype, "getClientRects").mockImplementation(function (this: Element) {
    return (this.hasAttribute("hidden") ? [] : [{}]) as unknown as DOMRectList;
  });
  const stop = capsule(row);
  // A change while the window is made waits for the frame too.
  row.querySelector(".group")!.classList.add("changed");
  await Promise.resolve();
  expect(reads).not.toHaveBeenCalled();

  await frame();
  expect([first.hasAttribute("data-capsule-start"), last.hasAttribute("data-capsule-end")]).toEqual([true, true]);
  expect(row.querySelector<HTMLElement>(".group")!.style.getPropertyValue("--start-x")).toBe("1px");

  // After that a change marks at once, before the frame that shows it.
  last.toggleAttribute("hidden", true);
  await vi.waitFor(() => expect(first.hasAttribute("data-capsule-end")).toBe(true));
  stop();
});
