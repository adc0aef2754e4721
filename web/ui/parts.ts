/// The window's parts that the screenshot overlay takes pictures of; filled as they mount.
export interface ShotParts {
  editor?: unknown;
  outline?: unknown;
  format?: unknown;
  settings?: unknown;
  toolbar?: unknown;
  body?: unknown;
}
