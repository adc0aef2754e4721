import { say } from "../words";
import { ioError } from "./fileError";
import { extensionOf, joinPath, nameOf } from "./paths";
import type { Shell } from "./shell";
import type { FileMembers, SaveFormat } from "./types";

type DialogMember = "pickFile" | "pickPath" | "pickImages" | "saveAs" | "saveWithFormat";

/// What the dialog members call of the other members.
export type DialogNeeds = Pick<
  FileMembers,
  "readFile" | "readBytes" | "readBundle" | "writeFile" | "writeBytes" | "writeBundle" | "askToReplaceFile"
>;

/// The extensions of the documents the program opens.
export const documentExtensions = ["md", "markdown", "txt"];

/// The extensions of the pictures a document can hold.
export const imageExtensions = ["png", "jpg", "jpeg", "gif", "webp", "svg", "heic", "avif", "bmp", "tif", "tiff"];

interface FileDialogOptions {
  title?: string;
  multiple?: boolean;
  filters?: SaveFormat[];
  defaultPath?: string;
}

/// The file members that show the native open and save dialogs.
export function fileDialogMembers(shell: Shell, needs: DialogNeeds): Pick<FileMembers, DialogMember> {
  const open = <T>(options: FileDialogOptions) => shell.invoke<T | null>("plugin:dialog|open", { ...options });
  const save = (options: FileDialogOptions) => shell.invoke<string | null>("plugin:dialog|save", { ...options });
  const pickDocument = (extensions: string[]) =>
    open<string>({ multiple: false, filters: [{ name: say("panels.documents"), extensions: [...documentExtensions, ...extensions] }] });

  // A name typed without a known extension gets the default one, and so a path the dialog
  // never asked about; that file is only replaced when the user agrees. A failed look-up says
  // nothing about the file, so it fails the save rather than count as "no such file".
  async function mayReplace(path: string): Promise<boolean> {
    const stamp = await shell.invoke<unknown>("file_modified", { path });
    if (stamp === null) return true;
    if (typeof stamp !== "number") throw ioError(`Whether “${nameOf(path)}” exists could not be told.`);
    return needs.askToReplaceFile(nameOf(path));
  }

  return {
    async pickFile(extensions = []) {
      const path = await pickDocument(extensions);
      if (typeof path !== "string") return null;
      const extension = extensionOf(path);
      if (extension === "textbundle") return needs.readBundle(path);
      if (extensions.some((each) => each.toLowerCase() === extension)) return needs.readBytes(path);
      return needs.readFile(path);
    },

    async pickPath(extensions = []) {
      const path = await pickDocument(extensions);
      return typeof path === "string" ? path : null;
    },

    async pickImages() {
      const paths = await open<string[]>({ multiple: true, filters: [{ name: say("panels.images"), extensions: imageExtensions }] });
      const picked = [];
      for (const path of paths ?? []) {
        const { name, bytes } = await needs.readBytes(path);
        picked.push({ name, bytes, path });
      }
      return picked;
    },

    async saveAs(text, name, directory = null) {
      const defaultPath = directory ? joinPath(directory, name) : name;
      const path = await save({ defaultPath, filters: [{ name: say("formats.md"), extensions: documentExtensions }] });
      if (typeof path !== "string") return null;
      const modified = await needs.writeFile(path, text, null);
      return { path, name: nameOf(path), modified };
    },

    async saveWithFormat(title, directory, stem, formats, extension, make) {
      const chosen = formats.find((format) => format.extensions.includes(extension)) ?? formats[0];
      if (!chosen) throw ioError("No format this document can be saved in is offered.");
      const fallback = chosen.extensions[0];
      if (directory) {
        const free = await shell.invoke<unknown>("free_name", { directory, stem, extension: fallback });
        if (typeof free !== "string" || free === "") throw ioError(`No free name for “${stem}” was found.`);
        stem = free;
      }
      const file = stem + "." + fallback;
      const shown = [chosen, ...formats.filter((format) => format !== chosen)];
      const answer = await shell.invoke<{ path: string; filter: number | null } | null>("plugin:dialog|save", {
        title,
        defaultPath: directory ? joinPath(directory, file) : file,
        filters: shown,
        withFilter: true,
      });
      if (!answer || typeof answer.path !== "string") return null;
      let path = answer.path;
      // The format chosen in the dialog sets the extension and the writer of the name it
      // proposed; a name the user typed is written in the format of its extension, and one
      // without a known extension gets the chosen format's. A dialog that tells no format leaves
      // it to the name.
      let chosenExtension = extensionOf(path);
      const fits = (format: SaveFormat) => format.extensions.some((each) => each.toLowerCase() === chosenExtension);
      const picked = answer.filter !== null ? shown[answer.filter] : undefined;
      const typed = formats.find(fits);
      const format = (nameOf(path) === file ? picked : typed) ?? picked ?? typed ?? chosen;
      if (!fits(format)) {
        const base = formats.some(fits) ? path.slice(0, path.length - chosenExtension.length - 1) : path;
        chosenExtension = format.extensions[0];
        path = base + "." + chosenExtension;
        if (!(await mayReplace(path))) return null;
      }
      const name = nameOf(path);
      const made = await make(chosenExtension, name);
      const modified =
        "bundle" in made
          ? await needs.writeBundle(path, made.bundle, null)
          : await needs.writeBytes(path, made instanceof Uint8Array ? made : new Uint8Array(made), null);
      return { path, name, modified, extension: chosenExtension };
    },
  };
}
