/// Ends a subscription.
export type Unlisten = () => void;

/// What an `on…` member returns: the subscription, once it is in place.
export type Subscription = Promise<Unlisten>;

/// A window's frame in physical pixels, as the native side reports and takes it.
export type Frame = Record<string, unknown>;

/// The screenshot scene of a screenshot window; only the fields the start-up reads are typed.
export interface Scene {
  /// The path to open; anything but a text means no document.
  document?: unknown;
  /// The platform whose look the picture shows.
  platform?: "macos" | "windows" | "linux";
  /// False hides the scrollbars.
  scrollbars?: boolean;
  /// Shoot without opening a document.
  isEmpty?: boolean;
  /// Present: shoot at once when there is no path.
  toolbars?: unknown;
  [field: string]: unknown;
}

/// What `shrinkWindow` found and did, so that the window can be restored later.
export interface NoteWindowState {
  frame: Frame | null;
  first: Frame | null;
  isMaximized: boolean;
  isFullscreen: boolean;
}

/// A font family of the system.
export interface Family {
  family: string;
  kind: string;
  isMonospace: boolean;
}

/// A point in page pixels.
export interface Point {
  x: number;
  y: number;
}

/// Called while files are dragged over the window (paths), and with null when the drag ends.
export type DragHandler = (paths: string[] | null, position?: Point | null) => void;

/// Called when files are dropped on the window.
export type DropHandler = (paths: string[], position: Point | null) => void;

/// The members that the two implementations of the facade share.
export interface Platform {
  /// Runs inside the program.
  readonly isApp: boolean;
  /// Can open further windows.
  readonly hasWindows: boolean;
  /// May set the window's place itself.
  readonly canPlaceWindow: boolean;
  /// The page draws over the window's title bar.
  readonly hasOverlayTitleBar: boolean;
  /// The web view shows PDF files itself.
  readonly printsPdf: boolean;
  /// The screenshot scene of this window, or null.
  readonly shot: Scene | null;

  /// The system's preferred locale tags.
  systemLanguages(): Promise<string[]>;
  /// Ends the program.
  quit(): Promise<void>;
  /// Opens an address in the desktop's browser.
  openWebsite(address: string): Promise<void>;
  /// Gives the native menu the user's key combinations.
  setShortcuts(shortcuts: Record<string, string | null>): Promise<void>;
  /// Gives the native menu its language.
  setLanguage(language: string): Promise<void>;
  /// The newer release that was found, or null.
  newVersion(): Promise<unknown>;
  /// Turns the automatic update check on or off.
  setUpdateCheck(isOn: boolean): Promise<void>;
  /// Checks for a newer release now.
  checkUpdate(): Promise<unknown>;
  /// Opens the release notes.
  openReleases(language: string): Promise<void>;
  /// Whether this build can update itself.
  canUpdate(): Promise<boolean>;
  /// Installs the newer release.
  updateApp(): Promise<void>;
  /// The progress of a running update, or null.
  updateProgress(): Promise<unknown>;
  /// Starts the program anew.
  relaunchApp(): Promise<void>;
  /// Opens a new empty window.
  newWindow(): Promise<void>;
  /// The recent files, or null.
  recentFiles(): Promise<unknown>;
  /// The modification stamp of a file, or null.
  fileModified(path: string): Promise<number | null>;
  /// Hands the recent files to the native side.
  setRecent(files: unknown[]): Promise<void>;
  /// Opens paths as the native side opens them.
  openPaths(paths: string[]): Promise<void>;
  /// Closes this window when it is a spare one.
  closeSpare(): Promise<void>;
  /// Prints the page.
  printPage(): Promise<void>;
  /// The system's font families.
  listFonts(): Promise<Family[]>;
  /// The family of the system's interface font, or null.
  systemFontName(): Promise<string | null>;
  /// The weights of a family.
  fontWeights(family: string): Promise<number[]>;
  /// Shows or hides an item of the View menu.
  setViewItem(id: string, shown: boolean): Promise<void>;
  /// Hides or shows the native title.
  setNativeTitleHidden(hidden: boolean): Promise<void>;
  /// The pixel density of the window's screen, or null.
  screenDensity(): Promise<number | null>;
  /// Tells the native side which document the window shows.
  setDocument(path: string | null, untouched: boolean): Promise<void>;
  /// Watches the document's pictures.
  watchImages(paths: string[]): Promise<void>;
  /// Sends a shared setting to the other windows.
  shareSetting(key: string, value: unknown): Promise<void>;
  /// Takes the screenshot of a screenshot window.
  takeScreenshot(crop?: number[] | null, error?: string | null, title?: string | null, titleBar?: number[] | null, marks?: unknown[] | null): Promise<void>;
  /// A part of the screen as a picture.
  shotPart(crop: number[], scale: number): Promise<unknown>;
  /// The cursor as a picture.
  shotCursor(resize: unknown): Promise<unknown>;

  /// Subscribes to menu commands.
  onMenu(handler: (id: string) => void): Subscription;
  /// Subscribes to announced releases.
  onNewVersion(handler: (payload: { release: unknown; isAsked?: boolean }) => void): Subscription;
  /// Subscribes to update progress.
  onUpdateProgress(handler: (progress: unknown) => void): Subscription;
  /// Subscribes to changes of the recent files.
  onRecent(handler: (files: unknown) => void): Subscription;
  /// Subscribes to changes of the document's file.
  onFileChanged(handler: (path: string) => void): Subscription;
  /// Subscribes to changes of the document's pictures.
  onImagesChanged(handler: (paths: string[]) => void): Subscription;
  /// Subscribes to settings shared by other windows.
  onSetting(handler: (key: string, value: unknown) => void): Subscription;

  /// Shows the window: the page is ready.
  ready(): Promise<void>;
  /// Sets the window's title.
  setTitle(title: string): Promise<void>;
  /// Asks to close the window, which raises its close request.
  close(): Promise<void>;
  /// Sets the native theme: "auto", "light" or "dark".
  setTheme(theme: string): Promise<void>;
  /// Sets the window's background colour from a CSS colour text.
  setBackground(colour: string): Promise<void>;
  /// Sets the title bar's colour from a CSS colour text.
  setTitleBar(colour: string, fading: boolean): Promise<void>;
  /// Passes the window's corner radius now and on every change.
  onCorners(handler: (radius: number) => void): Subscription;
  /// Passes the desktop's accent colour now, on every focus and on every change.
  onAccent(handler: (accent: string | null) => void): Subscription;
  /// Passes whether the window is full screen now and after every resize.
  onFullscreen(handler: (isFullscreen: boolean) => void): Subscription;
  /// Called once the window has stopped moving or changing its scale.
  onScreenChange(handler: () => void): Subscription;
  /// Takes over the window's close request; a truthy answer closes the window.
  onCloseRequested(handler: () => unknown): Subscription;
  /// Passes the path the window was made for (true) and every later one (false).
  onFileOpen(handler: (path: unknown, isFirst: boolean) => void): Subscription;
  /// Passes files dragged over and dropped on the window.
  onFileDrop(onDrop: DropHandler, onDrag?: DragHandler): Subscription;
  /// Makes the window a note of the given size.
  shrinkWindow(width: number, height: number, frame?: Frame | null): Promise<NoteWindowState | null>;
  /// Places a note window anew.
  resetNoteWindow(width: number, height: number, state: NoteWindowState): Promise<Frame | null>;
  /// Gives a note window back its frame and states.
  restoreWindow(state: NoteWindowState): Promise<Frame | null>;
}
