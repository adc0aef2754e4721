import type { FileError } from "./types";

/// A failure as text: an error's message, a text itself, anything else as JSON.
export function failureText(failure: unknown): string {
  if (typeof failure === "string") return failure;
  if (failure instanceof Error) return failure.message;
  try {
    return JSON.stringify(failure) ?? String(failure);
  } catch {
    return String(failure);
  }
}

/// A failure as a file error: one with a `kind` passes unchanged, any other becomes "io".
export function toFileError(failure: unknown): FileError {
  if (typeof failure === "object" && failure !== null && typeof (failure as FileError).kind === "string") {
    return failure as FileError;
  }
  return { kind: "io", message: failureText(failure) };
}

/// Runs the steps of a file member so that it fails only with a file error.
export async function asFileMember<T>(steps: () => Promise<T>): Promise<T> {
  try {
    return await steps();
  } catch (failure) {
    throw toFileError(failure);
  }
}

/// A file error of kind "io" with a message.
export function ioError(message: string): FileError {
  return { kind: "io", message };
}
