import { attr } from "./xml";

const sansFallback = "'Liberation Sans', Helvetica, Arial";
const codeFallback = "'Courier New', monospace";

// Face name by role for the roles that may name a font of their own.
const roleFaces: readonly (readonly [role: string, face: string])[] = [
  ["running", "Running"],
  ["list.number", "Ordered"],
  ["list.bullet", "Bullet"],
  ["list.task", "Task"],
  ["quote", "Quote"],
  ["table", "Table"],
  ["image", "Image"],
  ["bold", "Bold"],
  ["italic", "Italic"],
  ["strikethrough", "Strike"],
  ["link", "Link"],
  ["code.inline", "Inline_20_Code"],
];

interface Face {
  name: string;
  family: string;
  generic?: string;
  pitch?: string;
}

/// The font faces of an export and the face each role (or own face key) is written in.
export class Faces {
  readonly faces: Face[] = [];
  private readonly byRole = new Map<string, string>();

  constructor(names: Readonly<Record<string, string | null>>) {
    const named = (role: string) => {
      const family = names[role];
      return typeof family === "string" && family !== "" ? family : null;
    };
    // A code face is marked fixed-pitch and modern, so that a missing family falls back to a monospace face.
    const add = (name: string, family: string, fallback: string) => {
      const isCode = fallback === codeFallback;
      this.faces.push({
        name,
        family: `'${family.replace(/'/g, "")}', ${fallback}`,
        ...(isCode ? { generic: "modern", pitch: "fixed" } : {}),
      });
      return name;
    };
    const code = named("code.block");
    const codeFace = code ? add("Code", code, codeFallback) : "Courier New";
    if (!code) this.faces.push({ name: "Courier New", family: "'Courier New'", generic: "modern", pitch: "fixed" });
    const text = named("text");
    const textFace = text ? add("Text", text, sansFallback) : "Liberation Sans";
    if (!text)
      this.faces.push({ name: "Liberation Sans", family: "'Liberation Sans', Helvetica, Arial", generic: "swiss", pitch: "variable" });
    this.byRole.set("text", textFace).set("code.block", codeFace);
    for (let level = 1; level <= 6; level++) {
      const family = named(`heading.${level}`);
      this.byRole.set(`heading.${level}`, family ? add(`Heading${level}`, family, sansFallback) : textFace);
    }
    for (const [role, face] of roleFaces) {
      const family = named(role);
      const against = role === "code.inline" ? code : text;
      const fallbackFace = role === "code.inline" ? codeFace : textFace;
      const fallback = role === "code.inline" ? codeFallback : sansFallback;
      this.byRole.set(role, family && family !== against ? add(face, family, fallback) : fallbackFace);
    }
    let count = 0;
    for (const key of Object.keys(names)) {
      if (!key.startsWith("own ")) continue;
      const family = named(key);
      const isCode = key.startsWith("own code.");
      this.byRole.set(key, family ? add(`Own_${++count}`, family, isCode ? codeFallback : sansFallback) : isCode ? codeFace : textFace);
    }
  }

  /// The face of a role or own face key (the text's face when it has none of its own).
  of(role: string): string {
    return this.byRole.get(role) ?? this.byRole.get("text")!;
  }

  /// The face declarations.
  xml(): string {
    const faces = this.faces.map(
      (face) =>
        `<style:font-face${attr("style:name", face.name)}${attr("svg:font-family", face.family)}${attr("style:font-family-generic", face.generic)}${attr("style:font-pitch", face.pitch)}/>`,
    );
    return `<office:font-face-decls>${faces.join("")}</office:font-face-decls>`;
  }
}
