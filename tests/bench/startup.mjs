// Start-up figures: from asking the driver to start the program to the page's first paint.
// Reports the figures; asserts nothing. Run with: scripts/bench startup [runs]
import { startProgram, waitFor } from "../e2e/harness.mjs";

const runs = Number(process.argv[2] ?? 5);
const figures = [];
for (let i = 0; i < runs; i++) {
  const started = Date.now();
  const program = await startProgram();
  try {
    const painted = await waitFor("the first paint", () =>
      program.run(`const paint = performance.getEntriesByName('first-contentful-paint')[0];
        return paint ? performance.timeOrigin + paint.startTime : null;`),
    );
    figures.push(painted - started);
  } finally {
    await program.stop();
  }
}
figures.sort((a, b) => a - b);
const median = figures[Math.floor(figures.length / 2)];
console.log(`start to first paint over ${runs} runs: median ${median.toFixed(0)} ms, ` +
  `min ${figures[0].toFixed(0)} ms, max ${figures[figures.length - 1].toFixed(0)} ms`);
