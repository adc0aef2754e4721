import { describe, expect, it, vi } from "vitest";
import { keepsMenu, suppressContextMenu } from "./contextMenu";

// An element that answers `closest` as a real one would for the given selector matches.
function element(matches: boolean) {
  return { closest: (selector: string) => (matches && selector.includes("input") ? {} : null) };
}

describe("the page's context menu", () => {
  it.each([
    ["plain page", element(false), "", false],
    ["inside an input, text area or editable element", element(true), "", true],
    ["with text selected", element(false), "word", true],
    ["on bare text inside an editable element", { parentElement: element(true) }, "", true],
    ["with no target", null, "", false],
  ])("%s: menu kept %s", (_, target, selected, kept) => {
    expect(keepsMenu(target as unknown as EventTarget, selected)).toBe(kept);
  });

  it("prevents the menu where it is not kept", () => {
    let listener: ((event: Event) => void) | undefined;
    const page = {
      addEventListener: (_: string, handler: (event: Event) => void) => (listener = handler),
      removeEventListener: vi.fn(),
      getSelection: () => ({ toString: () => "" }),
    };
    const stop = suppressContextMenu(page as unknown as Document);
    const plain = { target: element(false), preventDefault: vi.fn() };
    const field = { target: element(true), preventDefault: vi.fn() };
    listener!(plain as unknown as Event);
    listener!(field as unknown as Event);
    expect(plain.preventDefault).toHaveBeenCalled();
    expect(field.preventDefault).not.toHaveBeenCalled();
    stop();
    expect(page.removeEventListener).toHaveBeenCalledWith("contextmenu", listener);
  });
});
