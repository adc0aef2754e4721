// What the PDF writer's browser test uses of the page: the writer and the model it starts from.
export { write, definitionOf, layOutOnly } from "../../web/write/pdf/index.ts";
export { default as parseBlocks } from "../../web/document/blocks/blocks.ts";
