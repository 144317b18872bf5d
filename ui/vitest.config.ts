// Unit and view tests: fast, in happy-dom, no browser.
import { defineConfig } from 'vitest/config';
import preact from '@preact/preset-vite';
import { fileURLToPath } from 'node:url';
import { projectSettings } from './vite.config';

export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  plugins: [preact()],
  define: projectSettings,
  test: {
    include: ['tests/**/*.test.{ts,tsx}'],
    environment: 'happy-dom',
    // CSS modules answer their plain class names here, so view tests can look elements up by them.
    // Vitest empties stylesheet imports; the palette reads the theme's text, so that one is kept.
    css: { include: [/\.css\?raw$/], modules: { classNameStrategy: 'non-scoped' } },
  },
});
