// The library's parser is imported only for what it does when loaded.
declare module "pdfjs-dist/legacy/build/pdf.worker.mjs";
