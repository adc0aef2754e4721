// The benchmarks' 1 MB Markdown document: headings, lists and paragraphs with inline marks and links.
export function document1mb() {
  const blocks = [];
  let size = 0;
  for (let i = 0; size < 1_000_000; i++) {
    const block =
      i % 12 === 0 ? `## Section ${i / 12}` :
      i % 5 === 0 ? `- item **${i}** with *emphasis*\n- another item\n- a third one with \`code\`` :
      `Paragraph ${i} has **bold**, *italic* and [a link](https://example.org/${i}) among ` + "plain words ".repeat(30);
    blocks.push(block);
    size += block.length + 2;
  }
  return blocks.join("\n\n");
}

/// Median and worst of a list of times, as a line of the report.
export function figures(name, list) {
  const times = [...list].sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  return `per typed character (${name}) over ${times.length}: median ${median.toFixed(1)} ms, worst ${times[times.length - 1].toFixed(1)} ms`;
}
