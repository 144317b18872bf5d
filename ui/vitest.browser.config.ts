// Browser tests: real headless Chromium driven by puppeteer-core, fed by a fake microphone.
import { defineConfig } from 'vitest/config';
import { fileURLToPath } from 'node:url';

export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  test: {
    include: ['browser-tests/**/*.test.ts'],
    environment: 'node',
    testTimeout: 120_000,
    hookTimeout: 180_000,
    fileParallelism: false,
    passWithNoTests: true,
    // Vitest empties stylesheet imports; the palette reads the theme's text, so that one is kept.
    css: { include: [/\.css\?raw$/] },
  },
});
