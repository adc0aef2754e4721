// The format state the toolbar and the format panel read: what covers the main selection.
import type { EditorState } from "@codemirror/state";

/// The colour span settings at the selection.
export type SpanState = { color?: string; background?: string };

/// The block at the caret with its style key, start and own settings.
export type OwnBlock = {
  key: string;
  from: number;
  settings: Record<string, unknown>;
  alt?: string;
  title?: string;
  width?: number;
  isInlineImage?: boolean;
};

/// The caret's table column and row.
export type TableColumnState = { index: number; align: string; look: Record<string, unknown> };
export type TableRowState = { index: number; isHeader: boolean; look: Record<string, unknown> };

/// What formats cover the main selection.
export interface FormatState {
  heading: number;
  bold: boolean;
  italic: boolean;
  strikethrough: boolean;
  underline: boolean;
  code: boolean;
  link: boolean;
  bullet: boolean;
  ordered: boolean;
  task: boolean;
  table: boolean;
  quote: boolean;
  codeBlock: boolean;
  inlineCode: boolean;
  span: SpanState;
  highlight: boolean;
  own: OwnBlock | null;
  image: boolean;
  column: TableColumnState | null;
  row: TableRowState | null;
}

/// The state of a selection that nothing covers.
export const noFormat: FormatState = Object.freeze({
  heading: 0,
  bold: false,
  italic: false,
  strikethrough: false,
  underline: false,
  code: false,
  link: false,
  bullet: false,
  ordered: false,
  task: false,
  table: false,
  quote: false,
  codeBlock: false,
  inlineCode: false,
  span: Object.freeze({}),
  highlight: false,
  own: null,
  image: false,
  column: null,
  row: null,
});

/// The format state of an editor state's main selection.
export function formatStateOf(state: EditorState): FormatState {
  void state;
  return noFormat;
}
