// The update state of a window: the newer release the native side holds, the version the user
// was told of or skipped (shared by every window), the user's own checks and the progress of
// an update.

/// A release as the native side announces it.
export interface Release {
  version: string;
  releasedAt: string;
}

/// The progress of an update.
export type Progress =
  | { state: "downloading"; version: string; received: number; total: number | null }
  | { state: "installing" | "ready"; version: string }
  | { state: "failed"; version?: string | null };

/// The state of a check the user asked for.
export type UpdateCheck = "checking" | "latest" | "unreachable" | null;

/// What the update state calls of the native side.
export interface UpdateNative {
  checkUpdate(): Promise<unknown>;
  setUpdateCheck(isOn: boolean): Promise<void>;
  openReleases(language: string): Promise<void>;
  canUpdate(): Promise<boolean>;
  updateApp(): Promise<void>;
  updateProgress(): Promise<unknown>;
  relaunchApp(): Promise<void>;
}

/// What the update state needs of its window.
export interface UpdateEnvironment {
  native: UpdateNative;
  /// The quiet version as stored and shared.
  quiet(): unknown;
  /// Stores and shares the quiet version.
  keepQuiet(version: string): void;
  /// The user's automatic checking.
  isAutomatic(): boolean;
  /// The interface language's code.
  language(): string;
  /// Reports a failure that leaves the state as it was.
  report(what: string, failure: unknown): void;
  now?: () => number;
  later?: (run: () => void, ms: number) => unknown;
  cancel?: (handle: unknown) => void;
}

/// How long the result of a user's check stays shown.
export const checkShownMs = 2500;
/// The quiet re-check runs at most once this often per window.
export const askAgainMs = 3600000;

const isRelease = (value: unknown): value is Release =>
  typeof value === "object" &&
  value !== null &&
  typeof (value as Release).version === "string" &&
  typeof (value as Release).releasedAt === "string";

/// The update state of one window; merged into the settings store.
export class UpdateState {
  /// The newer release the native side holds.
  newRelease = $state.raw<Release | null>(null);
  /// The state of a check the user asked for, shown for a moment.
  updateCheck = $state<UpdateCheck>(null);
  /// This build installs updates itself.
  canUpdate = $state(false);
  /// The last progress of an update.
  updateProgress = $state.raw<Progress | null>(null);

  #env: UpdateEnvironment;
  #clearing: unknown = null;
  #lastAskedAgain: number | null = null;

  constructor(env: UpdateEnvironment) {
    this.#env = env;
  }

  /// The version the user was told of or skipped.
  get quietVersion(): string | null {
    const value = this.#env.quiet();
    return typeof value === "string" ? value : null;
  }
  /// The newer release, if any.
  get availableRelease(): Release | null {
    return this.newRelease;
  }
  /// A release the user has not yet been told of.
  get isUpdateShown(): boolean {
    return this.newRelease !== null && this.newRelease.version !== this.quietVersion;
  }
  /// A release the user was told of or skipped.
  get isUpdateQuiet(): boolean {
    return this.newRelease !== null && this.newRelease.version === this.quietVersion;
  }
  get isUpdatable(): boolean {
    return this.canUpdate;
  }
  /// "ready" once installed, "running" while downloading or installing, else "update".
  get updateStep(): "ready" | "running" | "update" {
    const state = this.updateProgress?.state;
    if (state === "ready") return "ready";
    return state === "downloading" || state === "installing" ? "running" : "update";
  }

  /// Takes the release the native side holds; one the user asked for is quiet at once.
  setNewRelease(release: unknown, { isAsked = false }: { isAsked?: boolean } = {}): void {
    this.newRelease = isRelease(release) ? release : null;
    if (this.newRelease && isAsked) this.keepQuiet(this.newRelease.version);
  }

  /// Tells the native side the user's automatic checking.
  tellUpdateCheck(isOn: unknown): void {
    this.#env.native
      .setUpdateCheck(isOn === true)
      .catch((failure) => this.#env.report("the automatic update check could not be set", failure));
  }

  /// The user's check: "checking", then its result for a moment.
  async checkUpdate(): Promise<void> {
    const { cancel = clearTimeout, later = setTimeout } = this.#env;
    if (this.#clearing !== null) cancel(this.#clearing as never);
    this.#clearing = null;
    this.updateCheck = "checking";
    let result: unknown;
    try {
      result = await this.#env.native.checkUpdate();
    } catch (failure) {
      // Shown to the user as the failure it is.
      this.#env.report("the update check failed", failure);
      result = "unreachable";
    }
    if (result === "newer" && this.newRelease) this.keepQuiet(this.newRelease.version);
    this.updateCheck = result === "newer" ? null : result === "latest" ? "latest" : "unreachable";
    this.#clearing = later(() => {
      this.#clearing = null;
      this.updateCheck = null;
    }, checkShownMs);
  }

  /// The quiet re-check, at most once an hour, while automatic checking is off.
  askAgain(): void {
    if (!this.isUpdateQuiet || this.#env.isAutomatic()) return;
    const now = (this.#env.now ?? Date.now)();
    if (this.#lastAskedAgain !== null && now - this.#lastAskedAgain < askAgainMs) return;
    this.#lastAskedAgain = now;
    this.#env.native.checkUpdate().catch((failure) => this.#env.report("the update check failed", failure));
  }

  /// Opens the release notes in the interface language.
  openReleases(): void {
    this.#env.native
      .openReleases(this.#env.language())
      .catch((failure) => this.#env.report("the release notes could not be opened", failure));
  }

  /// Reads whether this build updates itself and the progress of an update under way.
  async startUpdate(): Promise<void> {
    try {
      this.canUpdate = (await this.#env.native.canUpdate()) === true;
    } catch (failure) {
      this.#env.report("whether this build updates itself could not be read", failure);
    }
    try {
      this.setUpdateProgress(await this.#env.native.updateProgress());
    } catch (failure) {
      this.#env.report("the update's progress could not be read", failure);
    }
  }

  setUpdateProgress(progress: unknown): void {
    this.updateProgress = (progress as Progress | null) ?? null;
  }

  /// Downloads and installs the newer release; a failed request counts as a failed update.
  async update(): Promise<void> {
    try {
      await this.#env.native.updateApp();
    } catch (failure) {
      this.#env.report("the update could not start", failure);
      this.setUpdateProgress({ state: "failed" });
    }
  }

  /// Relaunches once installed, else updates.
  pressUpdate(): void {
    if (this.updateStep === "ready") this.relaunch();
    else void this.update();
  }

  relaunch(): void {
    this.#env.native.relaunchApp().catch((failure) => this.#env.report("the program could not relaunch", failure));
  }

  /// Keeps the available release quiet in every window, also after a restart.
  skipUpdate(): void {
    if (this.newRelease) this.keepQuiet(this.newRelease.version);
  }

  keepQuiet(version: string): void {
    this.#env.keepQuiet(version);
  }
}
