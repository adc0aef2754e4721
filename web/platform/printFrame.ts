/// What printing a PDF uses of the page.
export interface PrintPage {
  document?: Partial<Pick<Document, "createElement" | "body">>;
  URL?: Pick<typeof URL, "createObjectURL" | "revokeObjectURL">;
}

/// Prints PDF bytes through one hidden frame, replacing the frame of the previous print.
export function createPdfPrinter(page: PrintPage): (bytes: Uint8Array, title: string) => Promise<void> {
  let frame: HTMLIFrameElement | null = null;
  let address: string | null = null;

  return (bytes, title) =>
    new Promise<void>((done, fail) => {
      const { document, URL: urls } = page;
      if (!document?.createElement || !document.body || !urls) throw new Error("This page cannot print PDF files.");
      frame?.remove();
      if (address !== null) urls.revokeObjectURL(address);
      address = urls.createObjectURL(new Blob([bytes as Uint8Array<ArrayBuffer>], { type: "application/pdf" }));
      const shown = document.createElement("iframe");
      frame = shown;
      shown.title = title;
      shown.setAttribute("aria-hidden", "true");
      shown.tabIndex = -1;
      // A frame that shows a document's own markup (a preview) is sandboxed, never with
      // "allow-same-origin", so nothing it holds reaches the page or the bridge. This one holds
      // only a PDF the program wrote, and a sandboxed frame could not be printed from here.
      shown.style.cssText = "position: fixed; left: -10000px; top: 0; width: 600px; height: 800px; border: 0;";
      shown.addEventListener(
        "load",
        () => {
          try {
            shown.contentWindow?.focus();
            shown.contentWindow?.print();
            done();
          } catch (failure) {
            fail(failure);
          }
        },
        { once: true },
      );
      shown.src = address;
      document.body.append(shown);
    });
}
