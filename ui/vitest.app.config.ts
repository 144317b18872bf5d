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
    // Vitest empties stylesheet imports; the palette (reached through imported UI code) reads the theme's text.
    css: { include: [/\.css\?raw$/] },
  },
});
