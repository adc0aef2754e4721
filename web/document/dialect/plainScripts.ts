// What the HTML support of the Markdown language gets in place of the JavaScript and CSS
// languages (the build resolves both to this module for `@codemirror/lang-html` alone). The
// editor highlights code in no language, so the text of a `<script>` or `<style>` element and of
// `style` and event attributes stays plain, and their grammars stay out of the page.
import { NodeType, Parser, Tree, type Input, type PartialParse, type TreeFragment } from "@lezer/common";

class PlainParser extends Parser {
  createParse(_input: Input, _fragments: readonly TreeFragment[], ranges: readonly { from: number; to: number }[]): PartialParse {
    const from = ranges[0]?.from ?? 0;
    const to = ranges[ranges.length - 1]?.to ?? from;
    return {
      parsedPos: to,
      stoppedAt: null,
      stopAt() {},
      advance: () => new Tree(NodeType.none, [], [], to - from),
    };
  }

  configure(): PlainParser {
    return this;
  }
}

const plain = { parser: new PlainParser() };
const noSupport = () => ({ support: [] });

export const javascriptLanguage = plain;
export const typescriptLanguage = plain;
export const jsxLanguage = plain;
export const tsxLanguage = plain;
export const cssLanguage = plain;
export const javascript = noSupport;
export const css = noSupport;
