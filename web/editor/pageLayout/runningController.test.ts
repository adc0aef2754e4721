// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from "vitest";
import { EditorView } from "@codemirror/view";
import type { RunningAction, RunningEdit } from "../../settings/running";
import { RunningController, type RunningEditRecord, type RunningMenu } from "./runningController";

function setUp(own: unknown) {
  const view = new EditorView({ doc: "Text\n", parent: document.body });
  views.push(view);
  const row = document.createElement("div");
  row.className = "cm-running footer";
  row.dataset.place = "footer";
  row.dataset.first = "";
  for (const column of [0, 1]) {
    const cell = document.createElement("div");
    cell.className = "cell";
    cell.dataset.column = String(column);
    row.append(cell);
  }
  view.contentDOM.append(row);
  const edits: [RunningAction, RunningEdit][] = [];
  const shown: (RunningEditRecord | null)[] = [];
  const menus: RunningMenu[] = [];
  const inserted: string[] = [];
  const controller = new RunningController(
    {
      view: () => view,
      ownSettings: () => own,
      editRunning: (action, edit) => edits.push([action, edit]),
      setEdit: (edit) => shown.push(edit),
      insertPlaceholder: (name, column) => inserted.push(`${name}@${column}`),
      openMenu: (menu) => menus.push(menu),
      closeMenu: () => undefined,
    },
    view,
  );
  const press = (target: Element, type = "mousedown", button = 0) =>
    target.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, button, clientX: 10, clientY: 20 }));
  return { view, row, controller, edits, shown, menus, inserted, press };
}

// A view left alive measures after the test environment is gone.
const views: EditorView[] = [];

afterEach(() => {
  views.splice(0).forEach((view) => view.destroy());
  document.body.innerHTML = "";
});

describe("running controller", () => {
  const own = { page: { footer: { content: "| {{page.number}} | Acme |\n|:---|---:|" } } };

  it("starts an edit at the pressed cell from the stored row, taking the press from the editor", () => {
    const { row, controller, shown, press } = setUp(own);
    expect(document.querySelector(".cm-scroller > .cm-running-layer")).not.toBeNull();
    const isTaken = !press(row.children[1]);
    expect(isTaken).toBe(true);
    expect(row.classList.contains("editing")).toBe(true);
    expect(shown[0]).toMatchObject({
      id: 1,
      place: "footer",
      isFirst: false,
      cells: ["{{page.number}}", "Acme"],
      align: ["left", "right"],
      column: 1,
    });
    expect(controller.openEdit?.id).toBe(1);
  });

  it("reads a missing row as three empty cells aligned left, centre and right", () => {
    const { row, shown, press } = setUp({});
    press(row.children[0]);
    expect(shown[0]).toMatchObject({ cells: ["", "", ""], align: ["left", "center", "right"], column: 0 });
  });

  it("writes changed cells on commit and nothing for unchanged ones", () => {
    const { row, controller, edits, shown, press } = setUp(own);
    press(row.children[0]);
    controller.commit(["{{page.number}}", "Acme"]);
    expect(edits).toEqual([]);
    expect(shown.at(-1)).toBeNull();
    expect(row.classList.contains("editing")).toBe(false);
    press(row.children[0]);
    controller.commit(["Page {{page.number}}", "Acme"]);
    expect(edits).toEqual([["cells", { place: "footer", isFirst: false, cells: ["Page {{page.number}}", "Acme"] }]]);
    expect(shown.at(-2)?.id).toBe(2);
  });

  it("opens the running menu 4 px below the pointer and turns its commands into edits", () => {
    const { row, controller, edits, menus, inserted, press } = setUp({ page: { ...own.page, header: { first: "" } } });
    press(row.children[1], "contextmenu", 2);
    expect(menus).toEqual([
      { kind: "running", place: "footer", isFirst: false, column: 1, columns: 2, align: "right", isFirstPage: true, at: { x: 10, y: 24 } },
    ]);
    const target = { place: "footer" as const, isFirst: false, column: 1 };
    controller.edit("variable:page.count", target);
    controller.edit("alignCenter", target);
    expect(edits).toEqual([
      ["insert", { ...target, name: "page.count" }],
      ["alignCenter", target],
    ]);
    press(row.children[0]);
    controller.edit("variable:title", target);
    expect(inserted).toEqual(["title@1"]);
  });
});
