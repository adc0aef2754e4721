// Picture handling: the document image store, picture links, sniffing, conversion, PNG.
export { ImageStore, typeOf, isPicturePath, extensionOfName, sameBytes, slugOf } from "./store";
export { imageLinksOf, withImageLinks, decodedTarget, isInsideFolder } from "./links";
export { pictureOf, heicOrTiffOf, isPictureBytes, isTooLarge, pixelLimit, type Picture, type PictureKind } from "./sniff";
export { pngOf, hashOf } from "./png";
export { readImages } from "./collect";
export { pixelsOf, viewableOf } from "./pixels";
export { showProblem, drawingProblem, declaresEntities, type ShowProblem } from "./bounds";
export type { Pixels, PictureRecord } from "./types";
