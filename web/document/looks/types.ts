/// A leaf or nested member of look data.
export type LookValue = string | number | boolean | null | LookData;

/// Plain look data as the look tables hold it.
export interface LookData {
  [key: string]: LookValue;
}

/// A resolved look: every parameter of a role with a value (null where the surrounding text decides).
export interface Look {
  font?: { family?: string | null; weight?: number | null; size?: number | null };
  letter?: { spacing?: number | null };
  color?: string | null;
  line?: { height?: number | null };
  align?: string | null;
  margin?: { top?: number | null; bottom?: number | null; left?: number | null; right?: number | null };
  indent?: { first?: number | null };
  break?: { before?: string | null };
  gap?: number | null;
  marker?: { symbol?: string | null; size?: number | null; color?: string | null };
  border?: { style?: string | null };
  padding?: { vertical?: number | null; horizontal?: number | null };
  header?: Look;
  caption?: Look;
  wrap?: string | null;
  width?: number | null;
  shadow?: string | null;
  primary?: { light?: string | null; dark?: string | null };
  secondary?: { light?: string | null; dark?: string | null };
  /// Font size in points.
  sizePt?: number;
  /// Body text size in points.
  basePt?: number;
  [key: string]: unknown;
}

/// Resolved looks by role path.
export type Looks = Record<string, Look>;

/// A format sidebar group.
export interface SidebarGroup {
  readonly key: string;
  readonly icon: string;
  readonly isCode?: boolean;
  readonly isInline?: boolean;
  readonly isMarkdown?: boolean;
}
