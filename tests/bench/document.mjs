// The benchmarks' Markdown documents: headings, lists and paragraphs with inline marks and links.
export function documentOfSize(bytes) {
  const blocks = [];
  let size = 0;
  for (let i = 0; size < bytes; i++) {
    const block =
      i % 12 === 0
        ? `## Section ${i / 12}`
        : i % 5 === 0
          ? `- item **${i}** with *emphasis*\n- another item\n- a third one with \`code\``
          : `Paragraph ${i} has **bold**, *italic* and [a link](https://example.org/${i}) among ` + "plain words ".repeat(30);
    blocks.push(block);
    size += block.length + 2;
  }
  return blocks.join("\n\n");
}

export function document1mb() {
  return documentOfSize(1_000_000);
}

/// A document of about the given number of words.
export function documentOfWords(words) {
  const text = documentOfSize(words * 6);
  return (
    text
      .split(/(?<=\s)/)
      .slice(0, words)
      .join("")
      .trimEnd() + "\n"
  );
}

/// A short document: a heading and two paragraphs.
export const shortDocument = "## A short note\n\nParagraph 1 has **bold**, *italic* and a few plain words.\n\nAnother paragraph.\n";

/// Median and worst of a list of times, as a line of the report.
export function figures(name, list) {
  const times = [...list].sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  return `per typed character (${name}) over ${times.length}: median ${median.toFixed(1)} ms, worst ${times[times.length - 1].toFixed(1)} ms`;
}

/// A document of about the given number of words with a 12-row table after every 39 blocks.
export function documentWithTables(words) {
  const table = "| Month | Releases | Crashes |\n|:---|---:|:---:|\n" + "| April | 1 | 12 |\n".repeat(12);
  return documentOfWords(words)
    .split("\n\n")
    .flatMap((block, index) => (index % 40 === 39 ? [block, table] : [block]))
    .join("\n\n");
}
