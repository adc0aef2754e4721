// The block menu controller: opens the context menus of tables, pictures and running rows, closes
// them on scrolling, and applies their commands.
import type { EditorView } from "@codemirror/view";
import { deletePicture, setPictureSettings } from "../pictures";
import { blockAt } from "../structure/blockSettings";
import type { RunningMenu } from "./runningController";

/// A picture's menu: the editor's detail with whether it can be shrunk and its alignment.
export interface ImageMenu {
  kind: "image";
  pos: number;
  path: string;
  align: string;
  canShrink: boolean;
  wrap?: boolean;
  hasWidth?: boolean;
  at: { x: number; y: number };
}

/// A table's menu, as the editor's event gives it.
export type TableMenu = { kind: "row" | "column"; pos: number; row: number; column: number; at: { x: number; y: number } } & Record<
  string,
  unknown
>;

/// The open block menu.
export type BlockMenu = ImageMenu | TableMenu | RunningMenu;

/// What the block menu controller needs around it.
export interface BlockMenuHost {
  view(): EditorView | null;
  /// The scrollers whose scrolling closes the menu: the editor's and the page's.
  scrollers(): (HTMLElement | null)[];
  setMenu(menu: BlockMenu | null): void;
  /// The image style's default alignment.
  imageAlign(): string;
  /// The document's image store holds the picture's bytes.
  canShrink(path: string): boolean;
  /// The page's text width in points (paper width less the side margins).
  textWidth(): number;
  /// Commands the images controller carries out (shrinking, replacing).
  imageCommand(command: string, path: string, pos: number): void;
  tableCommand?(command: string, menu: TableMenu): void;
  runningCommand?(command: string, menu: RunningMenu): void;
}

type Detail = Record<string, unknown> & { x?: number; y?: number };
const below = (detail: Detail) => ({ x: Number(detail.x ?? 0), y: Number(detail.y ?? 0) + 4 });

/// Opens and carries out the block menus of one editor.
export class BlockMenuController {
  #host: BlockMenuHost;
  #menu: BlockMenu | null = null;
  #stops: (() => void)[] = [];

  constructor(host: BlockMenuHost, view: EditorView) {
    this.#host = host;
    const onTable = (event: Event) => this.openTable(event as CustomEvent<Detail>);
    const onImage = (event: Event) => this.openImage(event as CustomEvent<Detail>);
    const onScroll = () => this.close();
    view.dom.addEventListener("tablemenu", onTable);
    view.dom.addEventListener("imagemenu", onImage);
    const scrollers = host.scrollers().filter((element): element is HTMLElement => element !== null);
    for (const scroller of scrollers) scroller.addEventListener("scroll", onScroll, { passive: true });
    this.#stops.push(
      () => view.dom.removeEventListener("tablemenu", onTable),
      () => view.dom.removeEventListener("imagemenu", onImage),
      ...scrollers.map((scroller) => () => scroller.removeEventListener("scroll", onScroll)),
    );
  }

  /// The open menu, or null.
  get menu(): BlockMenu | null {
    return this.#menu;
  }

  /// Opens the table menu 4 px below the pointer.
  openTable(event: { detail: Detail }): void {
    this.#set({ ...event.detail, at: below(event.detail) } as TableMenu);
  }

  /// Opens the picture menu 4 px below the pointer.
  openImage(event: { detail: Detail }): void {
    const detail = event.detail;
    const path = String(detail.path ?? "");
    this.#set({
      ...detail,
      kind: "image",
      pos: Number(detail.pos ?? 0),
      path,
      canShrink: this.#host.canShrink(path),
      align: typeof detail.align === "string" && detail.align ? detail.align : this.#host.imageAlign(),
      at: below(detail),
    } as ImageMenu);
  }

  /// Opens the running row menu.
  openRunning(menu: RunningMenu): void {
    this.#set(menu);
  }

  close(): void {
    if (this.#menu) this.#set(null);
  }

  /// Carries out a command of the open menu.
  edit(command: string): void {
    const menu = this.#menu;
    if (!menu) return;
    if (menu.kind === "running") {
      this.#host.runningCommand?.(command, menu);
      return;
    }
    this.close();
    if (menu.kind === "image") this.editImage(command, menu.pos, menu.path);
    else this.#host.tableCommand?.(command, menu);
    this.#host.view()?.focus();
  }

  /// Carries out a picture command at a position.
  editImage(command: string, pos: number, path: string): void {
    const view = this.#host.view();
    if (!view) return;
    const aligns: Record<string, string> = { alignLeft: "left", alignCenter: "center", alignRight: "right" };
    if (aligns[command]) {
      const align = aligns[command];
      setPictureSettings(view, pos, { align: align === this.#host.imageAlign() ? null : align });
    } else if (command === "fitWidth") setPictureSettings(view, pos, { width: Math.round(this.#host.textWidth()) });
    else if (command === "originalSize") setPictureSettings(view, pos, { width: null });
    else if (command === "wrapText") setPictureSettings(view, pos, { wrap: this.#wrap(view, pos) === "text" ? null : "text" });
    else if (command === "delete") deletePicture(view, pos);
    else this.#host.imageCommand(command, path, pos);
  }

  destroy(): void {
    for (const stop of this.#stops) stop();
    this.#stops = [];
    this.#menu = null;
  }

  #wrap(view: EditorView, pos: number): unknown {
    return blockAt(view.state, pos)?.settings?.wrap ?? null;
  }

  #set(menu: BlockMenu | null): void {
    this.#menu = menu;
    this.#host.setMenu(menu);
  }
}
