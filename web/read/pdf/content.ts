// The bounds of a PDF's page descriptions, looked at before the library reads them: a stream of a
// few kilobytes can inflate into gigabytes of drawing operators, which the library would hold all
// at once.
import { Unzlib } from "fflate";
import { maxContentBytes, maxStreamBytes, megabytes, tooLarge } from "../bounds";

const step = 16 * 1024;
const latin1 = new TextDecoder("latin1");

/// Refuses a PDF whose compressed streams other than pictures inflate into more than the bounds,
/// one stream and all together, counted while inflating and stopped there.
export function boundContent(bytes: Uint8Array): void {
  const text = latin1.decode(bytes);
  const keyword = /stream\r?\n/g;
  let total = 0;
  for (let found = keyword.exec(text); found; found = keyword.exec(text)) {
    if (found.index > 0 && /\w/.test(text[found.index - 1])) continue;
    const head = text.slice(Math.max(0, found.index - 1024), found.index);
    const dictionary = head.slice(head.lastIndexOf("obj") + 1);
    if (!/\/FlateDecode\b|\/Fl\b/.test(dictionary) || /\/Subtype\s*\/Image\b/.test(dictionary)) continue;
    let isDone = false;
    let own = 0;
    const inflater = new Unzlib((chunk, final) => {
      own += chunk.length;
      total += chunk.length;
      isDone ||= final;
    });
    const start = found.index + found[0].length;
    try {
      for (let at = start; at < bytes.length && !isDone && own <= maxStreamBytes && total <= maxContentBytes; at += step) {
        inflater.push(bytes.subarray(at, at + step), at + step >= bytes.length);
      }
    } catch {
      // A damaged stream is the library's to judge.
    }
    if (own > maxStreamBytes) throw tooLarge(megabytes(maxStreamBytes, "page description in one stream"));
    if (total > maxContentBytes) throw tooLarge(megabytes(maxContentBytes, "page content"));
  }
}
