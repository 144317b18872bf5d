// Runs the benchmark files: they measure and record, and assert nothing about time.
import { defineConfig } from 'vitest/config';
import { fileURLToPath } from 'node:url';

export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  test: {
    include: ['*.bench.ts'],
    environment: 'node',
    testTimeout: 1_800_000,
    hookTimeout: 300_000,
    fileParallelism: false,
    // Vitest empties stylesheet imports; the palette (reached through imported UI code) reads the theme's text.
    css: { include: [/\.css\?raw$/] },
  },
});
