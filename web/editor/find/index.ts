/// Find and replace over the visible text.
export * from "./match";
export * from "./visible";
export * from "./search";
export * from "./find";
