// The PDF library's parser, started as a worker of its own: importing it inside a worker answers
// the page's requests.
import "pdfjs-dist/legacy/build/pdf.worker.mjs";
