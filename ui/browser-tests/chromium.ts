// Test plumbing: builds the harness page, serves it on 127.0.0.1 and launches headless Chromium in a fresh
// profile. No page opens a microphone: pageHost.ts stands in for the host and streams a WAV file's levels.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer, { type Browser, type Page } from 'puppeteer-core';
import { build } from 'vite';

const here = fileURLToPath(new URL('.', import.meta.url));
export const repoRoot = normalize(join(here, '..', '..'));
export const CHROMIUM = '/usr/bin/chromium';

/** Builds the harness page with the app's own browser target into build/browser-harness. */
export async function buildHarness(): Promise<string> {
  const outDir = join(repoRoot, 'build', 'browser-harness');
  await build({
    configFile: false,
    root: join(here, 'harness'),
    base: './',
    logLevel: 'warn',
    build: { outDir, emptyOutDir: true, target: 'chrome102', modulePreload: false },
  });
  return outDir;
}

const TYPES: Record<string, string> = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' };

/** Serves a folder on 127.0.0.1 at a free port. */
export async function serve(dir: string): Promise<{ url: string; close: () => Promise<void> }> {
  const server: Server = createServer((req, res) => {
    const path = normalize(join(dir, decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname)));
    const file = path.endsWith(sep) ? join(path, 'index.html') : path;
    if (!file.startsWith(dir)) return void res.writeHead(403).end();
    try {
      const body = readFileSync(file);
      res.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' }).end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const address = server.address();
  const port = typeof address === 'object' && address ? address.port : 0;
  return {
    url: `http://127.0.0.1:${port}/`,
    close: () => new Promise<void>((resolve) => server.close(() => resolve())),
  };
}

export interface ChromiumOptions {
  lang?: string;
}

/**
 * Flags for headless Chromium here: root needs no sandbox, nothing may reach out to the network, and no
 * page gets a microphone (the host captures it; tests stand in for the host with pageHost.ts).
 */
export function chromiumArgs({ lang }: ChromiumOptions = {}): string[] {
  return [
    '--no-sandbox',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--deny-permission-prompts',
    ...(lang ? [`--lang=${lang}`] : []),
  ];
}

export interface TestBrowser {
  browser: Browser;
  page: Page;
  close(): Promise<void>;
}

/** Headless Chromium in a fresh profile that `close` removes again. */
export async function launchBrowser(
  options: ChromiumOptions = {},
  protocolTimeout = 120_000,
): Promise<{ browser: Browser; close: () => Promise<void> }> {
  const profile = mkdtempSync(join(tmpdir(), 'murmelo-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    userDataDir: profile,
    args: chromiumArgs(options),
    // The machine is shared with other builds; give a slow start room.
    timeout: 120_000,
    protocolTimeout,
  });
  return {
    browser,
    async close() {
      await browser.close().catch(() => undefined);
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

/** Headless Chromium with the harness page open, after `prepare` has set the page up (its host, say). */
export async function launchChromium(url: string, prepare: (page: Page) => Promise<void>): Promise<TestBrowser> {
  const { browser, close } = await launchBrowser();
  const page = await browser.newPage();
  await prepare(page);
  await page.goto(url);
  await page.waitForFunction(() => 'engine' in window, { timeout: 60_000 });
  return { browser, page, close };
}

/**
 * The document exactly as the app embeds it, built into build/`folder` so the host's copy is untouched.
 * `env` holds build settings for this build alone (the sponsor feed's origin, say).
 */
export async function buildApp(folder: string, env: Record<string, string> = {}): Promise<string> {
  const outDir = join(repoRoot, 'build', folder);
  const before = Object.entries(env).map(([name]) => [name, process.env[name]] as const);
  Object.assign(process.env, env);
  try {
    await build({
      configFile: join(repoRoot, 'ui', 'vite.config.ts'),
      logLevel: 'warn',
      build: { outDir, emptyOutDir: true },
    });
  } finally {
    for (const [name, value] of before)
      if (value === undefined) delete process.env[name];
      else process.env[name] = value;
  }
  return outDir;
}
