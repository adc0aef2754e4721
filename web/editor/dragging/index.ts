// Drag and drop of blocks, table rows and columns, and table border resizing.
export { dragAndDrop, droppedLine } from "./dragging";
export { dropAt, lineDiff, mostSlots, Slots, type Slot } from "./drop";
