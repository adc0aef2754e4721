/// Ends a subscription.
export type Unlisten = () => void;

/// What an `on…` member returns: the subscription, once it is in place.
export type Subscription = Promise<Unlisten>;

/// A print page for the native side: a whole HTML file, its title, paper and margins in points.
export interface PrintPageJob {
  html: string;
  title: string;
  paper: { width: number; height: number };
  margins: { top: number; right: number; bottom: number; left: number };
}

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

/// A failure of a file member: a native file error (`kind` "changed", "notText", "folder",
/// "notEncodable" with `character`, "io" with `message`) or any other failure as "io".
export interface FileError {
  kind: string;
  message?: string;
  character?: string;
}

/// A text document read from disk (or picked in the browser, where it has no path or stamp).
export interface DocumentRead {
  path: string | null;
  name: string;
  text: string;
  /// The file's stamp: which file it is and its state, only ever compared.
  modified: number | null;
  /// The file's modification time in milliseconds since 1970, for dates; absent when unknown.
  time?: number | null;
  /// The file's encoding; absent in the browser, which reads UTF-8 only.
  encoding?: string;
  /// Whether the path itself is a link to another file.
  isLink?: boolean;
}

/// A file read as bytes; `modified` is absent for a file picked in the browser.
export interface BytesRead {
  path: string | null;
  name: string;
  bytes: Uint8Array;
  modified?: number | null;
}

/// A picture and where it lies, relative to the bundle or the document's folder ("assets/…").
export type Asset = [path: string, bytes: Uint8Array];

/// A TextBundle read: its text file's contents, with the bundle's own path and name.
export interface BundleRead extends DocumentRead {
  images: Asset[];
}

/// What a TextBundle is made of when it is written.
export interface BundleContents {
  /// The text of "info.json".
  info: string;
  text: string;
  images: Asset[];
}

/// A file picked in the open dialog, read as a bundle, as bytes or as text.
export type PickedFile = DocumentRead | BytesRead | BundleRead;

/// A picture chosen in the image dialog; the browser gives no path.
export interface PickedImage {
  name: string;
  bytes: Uint8Array;
  path?: string;
}

/// Where a save went; the browser downloads and knows neither path nor stamp.
export interface Saved {
  path: string | null;
  name: string;
  modified: number | null;
}

/// A save in a chosen format.
export interface SavedWithFormat extends Saved {
  extension: string;
}

/// A file format offered in the save dialog.
export interface SaveFormat {
  name: string;
  extensions: string[];
}

/// The contents of a save in a format: bytes, or a TextBundle folder.
export type Made = Uint8Array | ArrayBuffer | { bundle: BundleContents };

/// Makes the contents of a save for the chosen extension and file name.
export type MakeContents = (extension: string, name: string) => Made | Promise<Made>;

/// The labels of a question's buttons; which keys are present decides the dialog's buttons.
export type QuestionButtons = { ok: string; cancel?: string } | { yes: string; no: string; cancel: string };

/// A choice shown in the in-page dialog; the dialog writes the user's choice into `selected`.
export interface DialogChoice {
  label: string;
  options: string[];
  selected: number;
}

/// What the in-page dialog is asked to show.
export interface DialogRequest {
  text: string;
  title: string;
  kind: "info" | "warning" | "error";
  buttons: QuestionButtons;
  choice?: DialogChoice;
}

/// The in-page dialog: shows a request and resolves with the pressed button's label, or null.
export type AppDialog = (request: DialogRequest) => Promise<string | null | undefined>;

/// The question of how large added pictures should be.
export interface ImageSizeQuestion {
  title: string;
  text: string;
  options: string[];
  selected: number;
}

/// The answer to the question whether to save changes.
export type SaveAnswer = "save" | "discard" | "cancel";

/// The answer to the question whether to replace a file that loses formatting.
export type ReplaceAnswer = "replace" | "markdown" | "cancel";

/// The answer to the question how to keep pictures of a Markdown document.
export type BundleAnswer = "textpack" | "markdown" | "cancel";

/// The members that carry files between the page and the disk, and ask the user about them.
export interface FileMembers {
  /// Reads a text file.
  readFile(path: string): Promise<DocumentRead>;
  /// Writes a text file unless it changed since `expected`; the new stamp. A path that is a link
  /// is written through only `isLink` (the document was opened through it), else replaced.
  writeFile(path: string, text: string, expected: number | null, encoding?: string | null, isLink?: boolean): Promise<number>;
  /// Keeps a copy of a document under a name beside it.
  keepCopy(path: string, name: string): Promise<void>;
  /// Reads a file as bytes.
  readBytes(path: string): Promise<BytesRead>;
  /// Writes bytes unless the file changed since `expected`; the new stamp.
  writeBytes(path: string, bytes: Uint8Array, expected: number | null): Promise<number>;
  /// Reads a TextBundle folder with its pictures.
  readBundle(path: string): Promise<BundleRead>;
  /// Writes a TextBundle folder; the stamp of its text file.
  writeBundle(path: string, bundle: BundleContents, expected: number | null, encoding?: string | null): Promise<number>;
  /// The pictures already in the `assets` folder beside a Markdown file.
  heldBeside(path: string): Promise<string[]>;
  /// Writes pictures into the `assets` folder beside a Markdown file.
  writeBeside(path: string, images: Asset[]): Promise<void>;
  /// Downloads an address.
  fetchUrl(url: string): Promise<Uint8Array>;
  /// Lets the user pick a document (or a file of one of the given extensions, read as bytes).
  pickFile(extensions?: string[]): Promise<PickedFile | null>;
  /// Lets the user pick a document's path.
  pickPath(extensions?: string[]): Promise<string | null>;
  /// Lets the user pick pictures.
  pickImages(): Promise<PickedImage[]>;
  /// Saves a Markdown text under a name the user chooses.
  saveAs(text: string, name: string, directory?: string | null): Promise<Saved | null>;
  /// Saves in a format the user chooses, with contents made for it.
  saveWithFormat(
    title: string,
    directory: string | null,
    stem: string,
    formats: SaveFormat[],
    extension: string,
    make: MakeContents,
  ): Promise<SavedWithFormat | null>;
  /// Prints a PDF.
  printPdf(bytes: Uint8Array, title: string): Promise<void>;
  /// The bytes of a system font.
  fontFile(family: string, weight: number, italic: boolean): Promise<Uint8Array>;
  /// A variable font made into a font of one weight.
  instanceFont(bytes: Uint8Array, weight: number): Promise<Uint8Array>;
  /// The program's own HEIC decoder, or null.
  ownHeif(): Promise<Uint8Array | null>;

  /// Asks whether to save the changes of a document.
  askToSave(name: string): Promise<SaveAnswer>;
  /// Asks whether to replace a file that another program changed.
  askToOverwrite(name: string): Promise<boolean>;
  /// Asks whether to replace a file that already exists where a document is saved.
  askToReplaceFile(name: string): Promise<boolean>;
  /// Asks whether to reload a file that another program changed, or replaced by a link (`isLink`).
  askToReload(name: string, isLink?: boolean): Promise<boolean>;
  /// Asks whether to replace a file whose formatting Markdown loses (`lost` names it).
  askToReplace(name: string, lost: string): Promise<ReplaceAnswer>;
  /// Asks whether to save a file as UTF-8 because its encoding lacks a character.
  askToConvert(name: string, character: string): Promise<boolean>;
  /// Asks whether to close a window whose document could not be saved.
  askToClose(name: string, problem: FileError): Promise<boolean>;
  /// Asks how to keep the pictures of a Markdown document.
  askToBundle(name: string): Promise<BundleAnswer>;
  /// Tells the user something and waits until it is read.
  tell(title: string, text: string): Promise<void>;
  /// Registers the in-page dialog; the questions use it from then on.
  setAppDialog(show: AppDialog): void;
  /// Registers the in-page dialog for the questions with a choice only (the image size).
  setChoiceDialog(show: AppDialog): void;
  /// Tells the user something in the window's in-page dialog, once one is registered, and waits
  /// until it is read.
  tellInWindow(title: string, text: string): Promise<void>;
  /// Asks how large added pictures should be: the chosen option's index, or null.
  askImageSize(question: ImageSizeQuestion): Promise<number | null>;
  /// Puts text and HTML on the clipboard where the platform needs the facade for it.
  writeClipboard(text: string, html: string): Promise<void>;
}

/// The members that the two implementations of the facade share.
export interface Platform extends FileMembers {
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
  /// Holds this window's menu accelerators off while it records keys (false lets them go).
  holdShortcuts(held: boolean): Promise<void>;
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
  /// Prints a print page: the native side shows it in a view of its own, with scripts off.
  printPage(job: PrintPageJob): Promise<void>;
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
  takeScreenshot(
    crop?: number[] | null,
    error?: string | null,
    title?: string | null,
    titleBar?: number[] | null,
    marks?: unknown[] | null,
  ): Promise<void>;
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
  /// Passes the path the window was made for (true) and every later one (false); `onStopped`
  /// hears of a file the window's last page died while opening, which is not opened again.
  onFileOpen(handler: (path: unknown, isFirst: boolean) => void, onStopped?: (path: string) => void): Subscription;
  /// Passes files dragged over and dropped on the window.
  onFileDrop(onDrop: DropHandler, onDrag?: DragHandler): Subscription;
  /// Makes the window a note of the given size.
  shrinkWindow(width: number, height: number, frame?: Frame | null): Promise<NoteWindowState | null>;
  /// Places a note window anew.
  resetNoteWindow(width: number, height: number, state: NoteWindowState): Promise<Frame | null>;
  /// Gives a note window back its frame and states.
  restoreWindow(state: NoteWindowState): Promise<Frame | null>;
}
