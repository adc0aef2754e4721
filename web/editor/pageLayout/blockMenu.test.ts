// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from "vitest";
import { EditorView } from "@codemirror/view";
import { createState } from "../core/setup";
import { BlockMenuController, type BlockMenu } from "./blockMenu";

function setUp(text: string, imageAlign = "center") {
  const view = new EditorView({ state: createState(text, { view: "text" }), parent: document.body });
  views.push(view);
  const page = document.createElement("div");
  document.body.append(page);
  const menus: (BlockMenu | null)[] = [];
  const sent: [string, string, number][] = [];
  const controller = new BlockMenuController(
    {
      view: () => view,
      scrollers: () => [view.scrollDOM, page],
      setMenu: (menu) => menus.push(menu),
      imageAlign: () => imageAlign,
      canShrink: (path) => path === "assets/big.png",
      textWidth: () => 467.4,
      imageCommand: (command, path, pos) => sent.push([command, path, pos]),
    },
    view,
  );
  const imageMenu = (detail: Record<string, unknown>) => view.dom.dispatchEvent(new CustomEvent("imagemenu", { detail }));
  return { view, page, controller, menus, sent, imageMenu, text: () => view.state.doc.toString() };
}

// A view left alive measures after the test environment is gone.
const views: EditorView[] = [];

afterEach(() => {
  views.splice(0).forEach((view) => view.destroy());
  document.body.innerHTML = "";
});

describe("block menu controller", () => {
  it("opens the picture menu below the pointer with its shrink offer and the style's alignment, and closes it on scrolling", () => {
    const { page, menus, imageMenu } = setUp("Text\n\n![a](assets/big.png)\n");
    imageMenu({ pos: 6, path: "assets/big.png", align: null, x: 100, y: 200 });
    expect(menus.at(-1)).toMatchObject({
      kind: "image",
      pos: 6,
      path: "assets/big.png",
      align: "center",
      canShrink: true,
      at: { x: 100, y: 204 },
    });
    page.dispatchEvent(new Event("scroll"));
    expect(menus.at(-1)).toBeNull();
  });

  it.each([
    ["an alignment of its own", "alignLeft", "Text\n\n<!-- align:left -->\n![a](p.png)\n"],
    ["the style's alignment removes its own", "alignCenter", "Text\n\n![a](p.png)\n"],
    ["the page's text width, rounded", "fitWidth", "Text\n\n<!-- width:467 -->\n![a](p.png)\n"],
    ["text flowing around it", "wrapText", "Text\n\n<!-- wrap:text -->\n![a](p.png)\n"],
    ["nothing left of it when deleted", "delete", "Text\n\n"],
  ])("sets %s", (_, command, after) => {
    const { controller, imageMenu, text } = setUp("Text\n\n![a](p.png)\n");
    imageMenu({ pos: 6, path: "p.png", x: 0, y: 0 });
    controller.edit(command);
    expect(text()).toBe(after);
  });

  it("takes a wrap or width away again and hands other commands to the images controller", () => {
    const { controller, sent, text } = setUp("Text\n\n<!-- width:300 wrap:text -->\n![a](p.png)\n");
    const at = text().indexOf("![");
    controller.editImage("wrapText", at, "p.png");
    controller.editImage("originalSize", text().indexOf("!["), "p.png");
    expect(text()).toBe("Text\n\n![a](p.png)\n");
    controller.editImage("shrink", 6, "p.png");
    expect(sent).toEqual([["shrink", "p.png", 6]]);
  });
});
