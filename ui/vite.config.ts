// Builds the UI document that the host embeds and serves from murmelo://app/.
import { defineConfig } from 'vite';
import preact from '@preact/preset-vite';
import { fileURLToPath } from 'node:url';

export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  base: './',
  plugins: [preact()],
  build: {
    outDir: fileURLToPath(new URL('../build/ui', import.meta.url)),
    emptyOutDir: true,
    // The host's web view is Chromium 102: keep the output to what it runs.
    target: 'chrome102',
    cssTarget: 'chrome102',
    modulePreload: false,
    assetsInlineLimit: 0,
  },
});
