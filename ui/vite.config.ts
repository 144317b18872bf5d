// Builds the UI document that the host embeds and serves from murmelo://app/.
import { defineConfig } from 'vite';
import preact from '@preact/preset-vite';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

/** The app's version lives in CMake's project() line only; the UI gets it as a build setting. */
function projectVersion(): string {
  const cmake = readFileSync(fileURLToPath(new URL('../CMakeLists.txt', import.meta.url)), 'utf8');
  const found = /^project\(\S+ VERSION (\d+\.\d+\.\d+)/m.exec(cmake);
  if (!found) throw new Error('CMakeLists.txt names no project VERSION');
  return found[1];
}

/** Build settings that come from the project rather than from the environment. */
export const projectSettings = { 'import.meta.env.VITE_APP_VERSION': JSON.stringify(projectVersion()) };

export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  base: './',
  plugins: [preact()],
  define: projectSettings,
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
