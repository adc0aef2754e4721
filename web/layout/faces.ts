// The worker's embedded faces: the files the program carries are fetched here, the others (the
// system's Japanese, Chinese and Korean faces, which only the page can reach) are asked of the page.
import type { FontFile } from "../write/pdf/types";
import type { FaceAsk, FaceReply } from "./protocol";

interface Waiting {
  resolve(file: FontFile): void;
  reject(error: Error): void;
}

/// The faces the worker's layout engine asks for, with the page answering for the uncarried ones.
export class FaceAsks {
  /// The request being laid out, named in every ask.
  current = 0;
  #waiting = new Map<string, Waiting[]>();
  #post: (ask: FaceAsk) => void;
  #carried: (name: string) => Promise<FontFile> | null;

  /// `carried` fetches a face the program carries, or gives null for one it does not.
  constructor(post: (ask: FaceAsk) => void, carried: (name: string) => Promise<FontFile> | null) {
    this.#post = post;
    this.#carried = carried;
  }

  /// The engine's source of embedded files.
  readonly source = (name: string): Promise<FontFile> => {
    const own = this.#carried(name);
    if (own) return own;
    return new Promise<FontFile>((resolve, reject) => {
      const waiting = this.#waiting.get(name);
      if (waiting) waiting.push({ resolve, reject });
      else {
        this.#waiting.set(name, [{ resolve, reject }]);
        this.#post({ id: this.current, face: name });
      }
    });
  };

  /// Settles the asks for a face with the page's reply.
  answer(reply: FaceReply): void {
    const waiting = this.#waiting.get(reply.face) ?? [];
    this.#waiting.delete(reply.face);
    for (const ask of waiting) {
      if ("error" in reply) ask.reject(new Error(reply.error));
      else ask.resolve(reply.file);
    }
  }
}
