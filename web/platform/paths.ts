// Paths as the page handles them: text from the native side, split at "/" or "\".

/// The last component of a path, after its last "/" or "\".
export function nameOf(path: string): string {
  return path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
}

/// The extension of a name or path in lower case, without the dot; "" when it has none.
export function extensionOf(path: string): string {
  const name = nameOf(path);
  const dot = name.lastIndexOf(".");
  return dot <= 0 ? "" : name.slice(dot + 1).toLowerCase();
}

/// The folder of a path with its trailing separator ("" for a bare name).
export function folderOf(path: string): string {
  return path.slice(0, Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
}

/// The separator a folder path uses: its last one, "/" when it has none.
export function separatorOf(path: string): string {
  return path.lastIndexOf("\\") > path.lastIndexOf("/") ? "\\" : "/";
}

/// A folder and a name joined by one separator.
export function joinPath(folder: string, name: string): string {
  if (folder === "") return name;
  return /[\\/]$/.test(folder) ? folder + name : folder + separatorOf(folder) + name;
}

/// Whether a relative path stays inside its folder: "/"-separated segments that are neither
/// empty, "." nor "..", and no root, backslash or NUL that could lead the write elsewhere.
export function isCleanRelative(path: string, under?: string): boolean {
  if (path === "" || path.startsWith("/") || path.includes("\\") || path.includes("\0")) return false;
  const segments = path.split("/");
  if (segments.some((segment) => segment === "" || segment === "." || segment === "..")) return false;
  return under === undefined || (segments.length > 1 && segments[0] === under);
}

/// A relative "/"-separated path under a folder, in the folder's own separator.
export function under(folder: string, relative: string): string {
  return joinPath(folder, relative.split("/").join(separatorOf(folder)));
}
