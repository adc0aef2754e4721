import type { Shell } from "./shell";
import type { DragHandler, DropHandler, Frame, NoteWindowState, Platform, Point, Scene, Unlisten } from "./types";

type WindowMember =
  | "onCorners"
  | "onAccent"
  | "onFullscreen"
  | "onScreenChange"
  | "onCloseRequested"
  | "onFileOpen"
  | "onFileDrop"
  | "shrinkWindow"
  | "resetNoteWindow"
  | "restoreWindow";

/// How long the window must be still before a screen change counts.
export const screenQuiet = 300;

const ignore = () => undefined;
const nothing: Unlisten = () => undefined;

function sleep(ms: number): Promise<void> {
  return new Promise((done) => setTimeout(done, ms));
}

function both(stops: Unlisten[]): Unlisten {
  return () => stops.forEach((stop) => stop());
}

interface DragPayload {
  type?: string;
  paths?: string[] | null;
  position?: Point | null;
}

/// The members of the app platform that follow the window's state and events.
export function windowMembers(shell: Shell, scene: Scene | null): Pick<Platform, WindowMember> {
  const isShot = scene !== null;
  const isFullscreen = async () => (await shell.window<boolean>("is_fullscreen")) === true;
  const isMaximized = async () => (await shell.window<boolean>("is_maximized")) === true;
  // Leaves a state, polling until the window is out of it (2 s at most), then lets the window
  // manager settle the frame.
  const leave = async (change: () => Promise<unknown>, isIn: () => Promise<boolean>) => {
    await change();
    for (let waited = 0; waited < 2000; waited += 50) {
      await sleep(50);
      if (!(await isIn())) break;
    }
    await sleep(300);
  };

  return {
    async onCorners(handler) {
      if (isShot) return nothing;
      // A failed question leaves the corners as drawn; later changes still arrive.
      await shell.invoke<number>("window_corners").then(handler, ignore);
      return shell.listen("corners", (radius) => handler(radius as number));
    },

    async onAccent(handler) {
      const ask = () => void shell.invoke<string | null>("system_accent").then(handler, ignore);
      ask();
      return both(
        await Promise.all([
          shell.listen("accent", (accent) => handler(accent as string | null)),
          shell.listen("focus", (payload) => {
            if ((payload as { focused?: boolean } | null)?.focused) ask();
          }),
        ]),
      );
    },

    async onFullscreen(handler) {
      const ask = () => void isFullscreen().then(handler, ignore);
      ask();
      return shell.listen("resized", ask);
    },

    async onScreenChange(handler) {
      let timer: ReturnType<typeof setTimeout> | undefined;
      const restart = () => {
        clearTimeout(timer);
        timer = setTimeout(() => handler(), screenQuiet);
      };
      const stops = await Promise.all([shell.listen("moved", restart), shell.listen("scale-changed", restart)]);
      return both([...stops, () => clearTimeout(timer)]);
    },

    onCloseRequested(handler) {
      return shell.listen("close-requested", async () => {
        let isClosing = false;
        try {
          isClosing = Boolean(await handler());
        } catch (error) {
          // A failing handler must not lose what it was guarding: the window stays.
          console.error("close request failed", error);
        }
        await (isClosing ? shell.window("destroy") : shell.invoke("close_cancelled")).catch(ignore);
      });
    },

    async onFileOpen(handler, onStopped) {
      if (isShot) {
        handler(scene.document, true);
        return nothing;
      }
      const stop = await shell.listen("open-file", (path) => handler(path, false));
      const path = await shell.invoke<string | null | { stopped?: unknown }>("take_opened_file");
      if (typeof path === "string" && path !== "") handler(path, true);
      else if (typeof path === "object" && path !== null && typeof path.stopped === "string") onStopped?.(path.stopped);
      return stop;
    },

    onFileDrop(onDrop: DropHandler, onDrag: DragHandler = ignore) {
      let dragged: string[] = [];
      return shell.listen("drag", (payload) => {
        const { type, paths, position = null } = (payload ?? {}) as DragPayload;
        if (type === "enter") dragged = paths ?? [];
        if (type === "enter" || type === "over") {
          onDrag(dragged, position);
          return;
        }
        onDrag(null);
        if (type === "drop" && paths && paths.length > 0) onDrop(paths, position);
      });
    },

    async shrinkWindow(width, height, frame = null) {
      const wasFullscreen = await isFullscreen();
      if (wasFullscreen) await leave(() => shell.window("set_fullscreen", { value: false }), isFullscreen);
      const wasMaximized = await isMaximized();
      // The frame before the note is the normal one, so the manager's answer is waited for here too.
      if (wasMaximized) await leave(() => shell.window("unmaximize"), isMaximized);
      let reply: { from: Frame | null; first: Frame | null };
      try {
        reply = await shell.invoke<{ from: Frame | null; first: Frame | null }>("shrink_window", { width, height, frame });
      } catch (error) {
        // The window is not a note: it takes back the state it had.
        if (wasMaximized) await shell.window("maximize").catch(ignore);
        if (wasFullscreen) await shell.window("set_fullscreen", { value: true }).catch(ignore);
        throw error;
      }
      return { frame: reply.from, first: reply.first, isMaximized: wasMaximized, isFullscreen: wasFullscreen };
    },

    resetNoteWindow: (width, height, state: NoteWindowState) =>
      shell.invoke<Frame>("reset_note_window", { width, height, normal: state.frame }),

    async restoreWindow(state) {
      const frame = await shell.invoke<Frame>("set_window_frame", { frame: state.frame });
      if (state.isMaximized) await shell.window("maximize");
      if (state.isFullscreen) await shell.window("set_fullscreen", { value: true });
      return frame;
    },
  };
}
