// The parts of the libheif glue the decoder uses.
declare module "libheif-js/libheif-wasm/libheif.js" {
  interface HeifImage {
    get_width(): number;
    get_height(): number;
    display(target: { data: Uint8ClampedArray; width: number; height: number }, done: (result: unknown) => void): void;
    free(): void;
  }
  interface Libheif {
    HeifDecoder: new () => { decode(bytes: Uint8Array): HeifImage[] };
  }
  const create: (options: {
    wasmBinary?: Uint8Array;
    onRuntimeInitialized?: () => void;
    print?: () => void;
    printErr?: () => void;
  }) => Libheif;
  export default create;
}
