/// A named colour: text shades for light and dark themes and its highlight shades.
export interface NamedColor {
  readonly name: string;
  readonly light: string;
  readonly dark: string;
  readonly highlight: {
    readonly light: string;
    readonly dark: string;
    /// The text colour on the highlight: one for both themes, one per theme, or none.
    readonly text: string | { readonly light: string; readonly dark: string } | null;
  };
}
