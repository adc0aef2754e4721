export * from "./dispatch";
export * from "./guess";
export * from "./result";
export * from "./sniff";
