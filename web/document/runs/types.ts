/// The marks of a text run.
export interface Marks {
  isBold: boolean;
  isItalic: boolean;
  isStrike: boolean;
  isUnderline: boolean;
  isCode: boolean;
  link: string | null;
  color: string | null;
  background: string | null;
}

/// A picture inside a run.
export interface Picture {
  path: string;
  alt: string;
  title: string;
}

/// A text run (with `image` for a picture run).
export interface TextRun extends Marks {
  text: string;
  image?: Picture;
  isBreak?: undefined;
}

/// A line break.
export interface BreakRun {
  isBreak: true;
}

/// One inline run: text, picture or break.
export type Run = TextRun | BreakRun;
