// What the writers' browser tests use of the page: the writers and the model they start from.
export * from "../../web/write/index.ts";
export { default as parseBlocks, imagePaths } from "../../web/document/blocks/blocks.ts";
export { resolve } from "../../web/document/looks/looks.ts";
export { readSettingsLine } from "../../web/document/settings/settingsLine.ts";
export { paperOf } from "../../web/document/style/paper.ts";
