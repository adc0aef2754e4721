// The font files carried inside the program, by file name.
import interBold from "./files/Inter-Bold.otf?url";
import interBoldItalic from "./files/Inter-BoldItalic.otf?url";
import interItalic from "./files/Inter-Italic.otf?url";
import interRegular from "./files/Inter-Regular.otf?url";
import interVariable from "./files/InterVariable.ttf?url";
import codeBold from "source-code-pro/TTF/SourceCodePro-Bold.ttf?url";
import codeBoldItalic from "source-code-pro/TTF/SourceCodePro-BoldIt.ttf?url";
import codeItalic from "source-code-pro/TTF/SourceCodePro-It.ttf?url";
import codeRegular from "source-code-pro/TTF/SourceCodePro-Regular.ttf?url";

const files: Readonly<Record<string, string>> = {
  "Inter-Regular": interRegular,
  "Inter-Bold": interBold,
  "Inter-Italic": interItalic,
  "Inter-BoldItalic": interBoldItalic,
  InterVariable: interVariable,
  "SourceCodePro-Regular": codeRegular,
  "SourceCodePro-Bold": codeBold,
  "SourceCodePro-Italic": codeItalic,
  "SourceCodePro-BoldItalic": codeBoldItalic,
};

/// The address of an embedded font file by name, or null for a name the program does not carry.
export function fontUrl(name: string): string | null {
  return files[name] ?? null;
}

/// The default sans family, carried inside the program.
export const defaultSans = "Inter";
/// The default monospace family, carried inside the program.
export const defaultMonospace = "Source Code Pro";

/// The four files of an embedded family: upright and italic at 400 and 700.
export const embeddedFamilies: Readonly<Record<string, { normal: string; bold: string; italics: string; bolditalics: string }>> = {
  [defaultSans]: { normal: "Inter-Regular", bold: "Inter-Bold", italics: "Inter-Italic", bolditalics: "Inter-BoldItalic" },
  [defaultMonospace]: {
    normal: "SourceCodePro-Regular",
    bold: "SourceCodePro-Bold",
    italics: "SourceCodePro-Italic",
    bolditalics: "SourceCodePro-BoldItalic",
  },
};
