// What the body and the running parts share while they are written: link and picture
// relationships in order of first use, and the drawing count.
import type { ExportPicture } from "../options";
import { attributes, declaration } from "./xml";

/// A picture placed in the package: its media names and relationship ids.
export interface Medium {
  count: number;
  picture: ExportPicture;
  name: string;
  id: string;
  /// The PNG twin of an SVG.
  png: { name: string; id: string } | null;
}

const relationship = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const types = {
  hyperlink: `${relationship}/hyperlink`,
  image: `${relationship}/image`,
  styles: `${relationship}/styles`,
  numbering: `${relationship}/numbering`,
  fontTable: `${relationship}/fontTable`,
  header: `${relationship}/header`,
  footer: `${relationship}/footer`,
};

// Characters no URI may hold, which word processors refuse in a relationship's target.
const unsafeInUri = /[\s"<>\\^`{|}]/gu;

/// A link target as a relationship's target: characters a URI cannot hold percent-encoded.
export function uriOf(target: string): string {
  return target.replace(unsafeInUri, (ch) => encodeURIComponent(ch));
}

/// The relationships the parts refer to, counted in order of first use.
export class Relations {
  readonly links = new Map<string, string>();
  readonly media = new Map<string, Medium>();
  drawings = 0;

  /// The relationship id of a link target.
  link(target: string): string {
    let id = this.links.get(target);
    if (id === undefined) {
      id = `rIdLink${this.links.size + 1}`;
      this.links.set(target, id);
    }
    return id;
  }

  /// The medium of a picture path, placed on first use.
  medium(path: string, picture: ExportPicture): Medium {
    let medium = this.media.get(path);
    if (!medium) {
      const count = this.media.size + 1;
      const twin = picture.kind === "svg" && picture.png ? { name: `media/image${count}.png`, id: `rIdImage${count}Png` } : null;
      medium = { count, picture, name: `media/image${count}.${picture.extension}`, id: `rIdImage${count}`, png: twin };
      this.media.set(path, medium);
    }
    return medium;
  }

  /// The next drawing number.
  drawing(): number {
    return ++this.drawings;
  }

  /// The links' and pictures' relationships, as every part that shows them repeats them.
  shared(): string[] {
    const out: string[] = [];
    for (const [target, id] of this.links)
      out.push(`<Relationship${attributes({ Id: id, Type: types.hyperlink, Target: uriOf(target), TargetMode: "External" })}/>`);
    for (const medium of this.media.values()) {
      out.push(`<Relationship${attributes({ Id: medium.id, Type: types.image, Target: medium.name })}/>`);
      if (medium.png) out.push(`<Relationship${attributes({ Id: medium.png.id, Type: types.image, Target: medium.png.name })}/>`);
    }
    return out;
  }
}

/// A relationships part of the given lines.
export function relationshipsPart(lines: readonly string[]): string {
  return (
    declaration + `<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">${lines.join("")}</Relationships>`
  );
}

/// The document's relationships: styles, numbering, the running parts, then links and pictures.
export function documentRelationships(
  relations: Relations,
  running: readonly { id: string; name: string; place: "header" | "footer" }[],
): string {
  return relationshipsPart([
    `<Relationship Id="rIdStyles" Type="${types.styles}" Target="styles.xml"/>`,
    `<Relationship Id="rIdNumbering" Type="${types.numbering}" Target="numbering.xml"/>`,
    `<Relationship Id="rIdFontTable" Type="${types.fontTable}" Target="fontTable.xml"/>`,
    ...running.map((part) => `<Relationship${attributes({ Id: part.id, Type: types[part.place], Target: part.name })}/>`),
    ...relations.shared(),
  ]);
}
