// The window change of note mode: the page fades out, the native window changes while it is
// invisible and the layout switches, then the page fades in again over a backdrop in the page's
// own colour.

/// What a window change works on.
export interface ChangeScene {
  /// The page element (class "app"); without one the change runs unseen.
  page: HTMLElement | null;
  /// The element behind the page that keeps its colour meanwhile.
  backdrop: HTMLElement | null;
  /// The editor's page background colour now.
  background(): string;
  scrollToCaret(): void;
  /// Resolves once the interface has taken the latest changes.
  settled(): Promise<void>;
}

const quarter = 275 / 4;
let newest = 0;

const wait = (ms: number) => new Promise<void>((done) => setTimeout(done, Math.max(0, ms)));
const frame = () => new Promise<void>((done) => requestAnimationFrame(() => done()));

function fade(page: HTMLElement | null, from: number, to: number): { finished: Promise<unknown>; cancel(): void } {
  if (!page || typeof page.animate !== "function") return { finished: Promise.resolve(), cancel: () => undefined };
  const animation = page.animate([{ opacity: from }, { opacity: to }], { duration: quarter, easing: "ease", fill: "forwards" });
  return { finished: animation.finished.catch(() => undefined), cancel: () => animation.cancel() };
}

/// Runs `command` (the native change) while the page is hidden, and `hidden` (the layout switch)
/// once it is invisible; the page fades in again whether or not the command succeeds. The
/// result is the command's.
export async function changeWindow<T>(scene: ChangeScene, command: () => Promise<T>, hidden: () => Promise<void>): Promise<T> {
  const own = ++newest;
  const { page, backdrop } = scene;
  if (backdrop) {
    backdrop.style.transition = "none";
    backdrop.style.backgroundColor = scene.background();
  }
  const out = fade(page, 1, 0);
  // The native change starts just before the page is gone, so the two overlap by a frame.
  const started = wait(quarter - 20).then(command);
  // Its failure is taken below, after the page is back.
  started.catch(() => undefined);
  let faded: { finished: Promise<unknown>; cancel(): void } | null = null;
  try {
    await out.finished;
    await hidden();
    if (backdrop) {
      backdrop.style.transition = `background-color ${2 * quarter}ms ease`;
      backdrop.style.backgroundColor = scene.background();
    }
    scene.scrollToCaret();
    return await started;
  } finally {
    scene.scrollToCaret();
    await Promise.all([wait(50), frame().then(frame)]);
    faded = fade(page, 0, 1);
    await faded.finished;
    out.cancel();
    faded.cancel();
    if (own === newest && backdrop) {
      backdrop.style.transition = "";
      backdrop.style.backgroundColor = "";
    }
  }
}
