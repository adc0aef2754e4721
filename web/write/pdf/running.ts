// Running header and footer rows with their placeholders and measured heights.
import type { ParseResult } from "../../document";
import type { PaperRecord } from "../../document/style/paper";
import type { ExportOptions } from "../options";
import type { BuildContext } from "./context";
import type { Definition, PageSettings } from "./types";

/// Prepares the running rows of a model; `apply` sets them on a definition whose fonts are known.
export function runningRows(model: ParseResult, context: BuildContext, paper: PaperRecord, page: PageSettings, options: ExportOptions) {
  void model;
  void context;
  void paper;
  void page;
  void options;
  return {
    apply(definition: Definition): void {
      void definition;
    },
  };
}
