// Tests of the real built application under Xvfb, driven over the DevTools protocol.
import { defineConfig } from 'vitest/config';
import { fileURLToPath } from 'node:url';

export default defineConfig({
  root: fileURLToPath(new URL('../tests/app', import.meta.url)),
  test: {
    include: ['**/*.test.ts'],
    environment: 'node',
    testTimeout: 120_000,
    hookTimeout: 180_000,
    fileParallelism: false,
    // Vitest empties stylesheet imports; the palette reads the theme's text, so that one is kept.
    css: { include: [/\.css\?raw$/] },
  },
});
