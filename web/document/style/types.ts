/// Value kinds of parameters that are neither numbers nor word lists.
export type ValueKind = "color" | "family" | "weight" | "row" | "pattern" | "paper";

/// A number range used by the custom paper size.
export interface NumberRange {
  readonly min: number;
  readonly max: number;
}

/// Definition of one style parameter or page key.
export interface ParamSpec {
  readonly kind?: ValueKind;
  readonly words?: readonly string[];
  readonly unit?: string;
  readonly step?: number;
  readonly shiftStep?: number;
  readonly typedStep?: number;
  readonly decimals?: number;
  readonly min?: number;
  readonly max?: number;
  readonly isBlockOnly?: boolean;
  readonly width?: NumberRange;
  readonly height?: NumberRange;
}

/// A part of a role as the schema tables give it.
export interface PartRow {
  readonly name: string;
  readonly takes: readonly string[];
  readonly isNumbered: boolean;
  readonly isShownApart: boolean;
}

/// A role as the schema tables give it (parameter groups not yet expanded).
export interface RoleRow {
  readonly path: string;
  readonly takes: readonly string[];
  readonly over: Readonly<Record<string, ParamSpec>>;
  readonly isInline: boolean;
  readonly parts: readonly PartRow[];
  readonly levels: readonly string[];
}

/// A part record: the parameters one part of a role takes.
export interface PartRecord {
  readonly path: string;
  readonly takes: readonly string[];
  readonly over: Readonly<Record<string, ParamSpec>>;
  readonly isNumbered: boolean;
  readonly isShownApart: boolean;
}

/// A role record: the parameters a style role takes, its parts and its levels.
export interface RoleRecord {
  readonly path: string;
  readonly takes: readonly string[];
  readonly over: Readonly<Record<string, ParamSpec>>;
  readonly isInline: boolean;
  readonly parts: Readonly<Record<string, PartRecord>>;
  readonly levels: readonly string[];
}

/// A paper word with its portrait size in points.
export interface Paper {
  readonly key: string;
  readonly width: number;
  readonly height: number;
}

/// A list marker word: glyph, drawing box (w, h) and glyph ink box (left, right, top, bottom) in em.
export interface MarkerRow {
  readonly word: string;
  readonly glyph: string;
  readonly box: readonly [number, number] | readonly number[];
  readonly ink: readonly number[];
}

/// A stored parameter value: numbers as numbers, words, colours and texts as strings.
export type SettingValue = string | number;

/// A nested settings object (roles, parts and dotted keys as nested members).
export interface Settings {
  [key: string]: SettingValue | Settings | null | undefined;
}

/// Where values are being set: a per-block comment or the document settings line.
export type SettingMode = "block" | "line";
