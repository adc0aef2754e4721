// Pictures in the text: widgets, picture commands and their model.
export { pictures, picturesChangedEffect, insertImages, setImagePath, relinkImages, setImageText } from "./pictures";
export { pictureAt, pictureOfNode, isBlockPicture, markupOf, pathInMarkup, type PictureAt } from "./model";
export { setPictureSettings, resizedWidth, pointsOf } from "./resize";
export { placeAt, placeAtPoint, setDropCaret, dropCaret } from "./drop";
export { deletePicture, dropPicture, removalRange } from "./edit";
export { pictureShade, themedPath } from "./theme";
