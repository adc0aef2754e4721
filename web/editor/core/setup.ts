// The editor state of a document window: its extensions in their fixed order, and the groups
// that are swapped while it lives.
import { sectionFocus } from "../focus/focus";
import { history } from "@codemirror/commands";
import { Compartment, EditorState, type Extension, type TransactionSpec } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { dialectLanguage } from "../../document";
import { commentsShown, markdownView, blockLooks, listMarkers, tableCellCss, tableDefaults, imageDefaults, imageTheme } from "./facets";
import { previewingSwitch } from "./previewing";
import type { BlockLooks, ImageDefaults, ImageTheme, ListMarkers, TableDefaults } from "./facets";
import { fileTextExtensions, splitFileText } from "./fileText";
import { documentHead } from "../head/head";
import { variablesView } from "../head/variablesView";
import { hiddenCommentKeeper } from "../head/commentKeeper";
import { collapsedLinesView } from "../markdown/collapsedLines";
import { formattedHighlight, markdownHighlight } from "./highlight";
import { baseKeymap, viewKeymap } from "../commands/keymaps";
import { defaultShortcutOptions, shortcutKeymap, type ShortcutOptions } from "../commands/shortcuts";
import { spellingGroup, type Spelling } from "./spelling";
import { blockLineClassesView, hiddenBlankLines, hiddenMarkupSet } from "../formatted/formatted";
import { visibleCaretPlace } from "../formatted/blankLines";
import { selectionMarks } from "./selectionMarks";
import { keepChangesOnParsedGround, parsePump } from "./parsePump";
import { cellBuilders, styleText, type Properties } from "../style/lookProperties";
import { styleSheet } from "../style/styleSheet";
import { inlineFormatting } from "../format/formatting";
import { markNormaliser } from "../format/normaliseFilter";
import { listIndentation, typingOverFences } from "../blocks/filters";
import { tables } from "../tables";
import { outsideAfter } from "../outside/after";
import { outsideBefore } from "../outside/before";
import { smartQuotes } from "../caret/quotes";
import { caretRedraw } from "../caret/redraw";
import { wrappedPictures } from "../caret/wrapped";
import { blockwiseSelection } from "../caret/blockSelect";
import { updateHookCaller } from "./updateHook";
import { pageViewExtensions } from "../pagination";
import { blockMoves } from "../moves";
import { dragAndDrop } from "../dragging";
import { copyAndCut, paste } from "../clipboard/clipboard";

/// The three views of a document window.
export type ViewId = "text" | "markdown" | "page";

/// The groups of a state that can be swapped without rebuilding it.
export const groups = Object.freeze({
  view: new Compartment(),
  comments: new Compartment(),
  spelling: new Compartment(),
  shortcuts: new Compartment(),
  imageTheme: new Compartment(),
  blockLooks: new Compartment(),
  defaults: new Compartment(),
});

/// How a state is made.
export interface StateOptions {
  /// The view the state starts in.
  view: ViewId;
  /// The Markdown view shows HTML comments (default false).
  isCommentsShown?: boolean;
  /// The spelling settings; without them the content carries no spelling attributes.
  spelling?: Spelling;
  /// The shortcut combinations and callbacks (default: factory combinations, callbacks doing nothing).
  shortcuts?: ShortcutOptions;
  /// Installed after everything else (the document window's own extensions).
  extensions?: Extension;
}

/// The formatted (and page) view's group, in its fixed order.
function formattedGroup(): Extension {
  return [
    EditorView.editorAttributes.of({ class: "cm-text" }),
    formattedHighlight(),
    hiddenMarkupSet(),
    variablesView(),
    documentHead(),
    hiddenCommentKeeper(),
    hiddenBlankLines(),
    markNormaliser,
    listIndentation,
    // Before the table keys: at the place after a table, Enter and typing start a paragraph.
    outsideAfter(),
    outsideBefore(),
    tables(false),
    typingOverFences,
    wrappedPictures(),
    viewKeymap(false),
  ];
}

/// The Markdown view's group, in its fixed order.
function markdownGroup(): Extension {
  return [
    markdownView.of(true),
    EditorView.editorAttributes.of({ class: "cm-markdown" }),
    collapsedLinesView(),
    documentHead(),
    hiddenCommentKeeper(),
    markdownHighlight(),
    tables(true),
    viewKeymap(true),
  ];
}

/// The view group of a view.
export function viewGroup(view: ViewId): Extension {
  return view === "markdown" ? markdownGroup() : formattedGroup();
}

/// A new editor state from a file's text.
export function createState(text: string, options: StateOptions): EditorState {
  const file = splitFileText(text);
  const state = EditorState.create({
    doc: file.doc,
    extensions: [
      // The page view comes first: its breaks go before every other decoration at their place.
      pageViewExtensions(),
      fileTextExtensions(file.hasMark, file.separator),
      dialectLanguage(),
      parsePump,
      history(),
      previewingSwitch,
      EditorView.lineWrapping,
      styleSheet(),
      smartQuotes(),
      blockLineClassesView(),
      caretRedraw(),
      selectionMarks(),
      dragAndDrop(),
      copyAndCut(),
      paste(),
      blockMoves(),
      updateHookCaller,
      sectionFocus(),
      groups.view.of(viewGroup(options.view)),
      groups.comments.of(commentsShown.of(options.isCommentsShown ?? false)),
      groups.spelling.of(options.spelling ? spellingGroup(options.spelling) : []),
      blockwiseSelection(),
      groups.shortcuts.of(shortcutKeymap(options.shortcuts ?? defaultShortcutOptions)),
      inlineFormatting(),
      baseKeymap(),
      groups.imageTheme.of([]),
      groups.blockLooks.of([]),
      groups.defaults.of([]),
      options.extensions ?? [],
    ],
  });
  keepChangesOnParsedGround(state);
  return state;
}

/// Switches a state's view; out of the Markdown view a caret moves to the nearest visible place.
export function switchView(state: EditorState, view: ViewId): TransactionSpec {
  const effects = groups.view.reconfigure(viewGroup(view));
  if (view === "markdown" || !state.selection.main.empty) return { effects };
  // The caret leaves a blank line that the formatted and page views hide.
  const head = state.selection.main.head;
  const place = visibleCaretPlace(state, head);
  return place === head ? { effects } : { effects, selection: { anchor: place } };
}

/// Shows or hides comments in the Markdown view.
export function setCommentsShown(isShown: boolean): TransactionSpec {
  return { effects: groups.comments.reconfigure(commentsShown.of(isShown)) };
}

/// Replaces the spelling group.
export function setSpelling(spelling: Spelling): TransactionSpec {
  return { effects: groups.spelling.reconfigure(spellingGroup(spelling)) };
}

/// Replaces the shortcut keymap.
export function setShortcuts(options: ShortcutOptions): TransactionSpec {
  return { effects: groups.shortcuts.reconfigure(shortcutKeymap(options)) };
}

/// Replaces the image theme.
export function setImageTheme(theme: ImageTheme): TransactionSpec {
  return { effects: groups.imageTheme.reconfigure(imageTheme.of(theme)) };
}

/// The looks a state draws blocks, tables and pictures with, and the look properties of its root.
export type Looks = {
  blockLooks: BlockLooks | null;
  table: TableDefaults;
  image: ImageDefaults;
  properties?: Properties;
  listMarkers?: ListMarkers;
};

/// Replaces the block looks provider and the table and image defaults.
export function setLooks(looks: Looks): TransactionSpec {
  return {
    effects: [
      groups.blockLooks.reconfigure([
        looks.blockLooks ? blockLooks.of(looks.blockLooks) : [],
        looks.properties ? EditorView.editorAttributes.of({ style: styleText(looks.properties) }) : [],
        looks.listMarkers ? listMarkers.of(looks.listMarkers) : [],
        looks.properties ? tableCellCss.of(cellBuilders) : [],
      ]),
      groups.defaults.reconfigure([tableDefaults.of(looks.table), imageDefaults.of(looks.image)]),
    ],
  };
}
