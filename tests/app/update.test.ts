// A real update of the real app: two builds of it that differ only in version (their settings name a
// release server on 127.0.0.1 and a key made by minisign for this run), the installed older one shows the
// notice, installs the newer one made by the release tool, and restarts into it.
import { execFile } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:https';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';
import puppeteer from 'puppeteer-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { App, BUILD_DIR, Display, Home, leaveWizard, waitFor } from './harness';

const run = promisify(execFile);
const ROOT = resolve(__dirname, '../..');
const BUILD = BUILD_DIR;
const OLD = '2.0.0';
const NEW = '2.1.0';
const SHOTS = join(ROOT, 'test-output/app-update');

let work: string;
let server: Server;
let port = 0;
const requests: string[] = [];
let display: Display;
let home: Home;
let restartedPid = 0;

/** Serves the release description to the old version, 204 to any other, and the release folder's files. */
function startServer(cert: Buffer, key: Buffer, releaseDir: string): Promise<void> {
  server = createServer({ cert, key }, (req, res) => {
    const path = new URL(req.url ?? '/', 'https://127.0.0.1').pathname;
    requests.push(`${path} ${req.headers.accept ?? ''} ${req.headers['user-agent'] ?? ''}`);
    const release = /^\/api\/releases\/linux\/[^/]+\/([^/]+)$/.exec(path);
    if (release) {
      if (release[1] !== OLD) return void res.writeHead(204).end();
      const body = readFileSync(join(releaseDir, 'release.json'));
      return void res.writeHead(200, { 'Content-Type': 'application/json' }).end(body);
    }
    const download = /^\/downloads\/([\w.-]+)$/.exec(path);
    if (download) {
      try {
        return void res.writeHead(200).end(readFileSync(join(releaseDir, download[1])));
      } catch {
        /* not published */
      }
    }
    res.writeHead(404).end();
  });
  return new Promise((r) =>
    server.listen(0, '127.0.0.1', () => {
      port = (server.address() as { port: number }).port;
      r();
    }),
  );
}

function settings(version: string, pubkey: string, ca: string): string {
  return [`VERSION=${version}`, `RELEASE_ENDPOINT=https://127.0.0.1:${port}`, `UPDATE_PUBKEY=${pubkey}`, `UPDATE_TEST_CA=${ca}`]
    .join('\n')
    .concat('\n');
}

const alive = (pid: number) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};

/** Ends a process this test's app started, as the system would, then for sure. */
async function stopProcess(pid: number): Promise<void> {
  if (!alive(pid)) return;
  process.kill(pid, 'SIGTERM');
  await waitFor('the restarted app to end', async () => (alive(pid) ? undefined : true), 10_000).catch(() => {
    if (alive(pid)) process.kill(pid, 'SIGKILL');
  });
}

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  work = mkdtempSync(join(tmpdir(), 'murmelo-update-app-'));
  const keys = join(work, 'keys');
  mkdirSync(keys);
  await run('minisign', ['-G', '-W', '-p', join(keys, 'key.pub'), '-s', join(keys, 'key.sec')]);
  await run('openssl', [
    'req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes', '-days', '1', '-subj', '/CN=127.0.0.1',
    '-addext', 'subjectAltName=IP:127.0.0.1', '-keyout', join(work, 'tls.key'), '-out', join(work, 'tls.pem'),
  ]);
  const releaseDir = join(work, 'release');
  await startServer(readFileSync(join(work, 'tls.pem')), readFileSync(join(work, 'tls.key')), releaseDir);

  // Only the two settings objects are compiled; the rest of murmelo's objects are linked as they are.
  const pubkey = readFileSync(join(keys, 'key.pub')).toString('base64');
  const fixtures = join(BUILD, 'update-test');
  mkdirSync(fixtures, { recursive: true });
  writeFileSync(join(fixtures, 'old.settings'), settings(OLD, pubkey, join(work, 'tls.pem')));
  writeFileSync(join(fixtures, 'new.settings'), settings(NEW, pubkey, join(work, 'tls.pem')));
  await run('cmake', ['--build', BUILD, '-j2', '--target', 'murmelo_update_old', 'murmelo_update_new'], {
    maxBuffer: 64 << 20,
  });
  await run('cmake', ['--install', BUILD, '--component', 'update_old', '--prefix', join(work, 'apps/murmelo')]);
  await run('cmake', ['--install', BUILD, '--component', 'update_new', '--prefix', join(work, 'stage/murmelo')]);
  await run('node', [
    join(ROOT, 'scripts/make-release.mjs'), '--tree', join(work, 'stage/murmelo'), '--key', join(keys, 'key.sec'),
    '--url-base', `https://127.0.0.1:${port}/downloads`, '--out', releaseDir, '--notes', 'Quieter alerts',
  ]);
  display = await Display.start();
  home = new Home();
}, 1_200_000);

afterAll(async () => {
  if (restartedPid) await stopProcess(restartedPid);
  server?.close();
  await display?.stop();
  home?.remove();
  if (work) rmSync(work, { recursive: true, force: true });
});

describe('updating the installed app', () => {
  it('shows the notice, installs the signed release and restarts into the new version', async () => {
    const installed = join(work, 'apps/murmelo');
    const app = await App.start(display, home, {}, join(installed, 'bin/murmelo'));
    try {
      expect(await app.invoke('plugin:app|version')).toEqual({ ok: true, value: OLD });
      await leaveWizard(app);
      const banner = await app.page.waitForSelector('.update-banner', { timeout: 20_000 });
      expect(await banner!.$eval('span', (s) => s.textContent)).toBe(`Update v${NEW} available`);
      await app.page.screenshot({ path: join(SHOTS, 'notice.png') });
      expect(requests.filter((r) => r.startsWith('/api/releases/linux/'))[0]).toMatch(
        new RegExp(`^/api/releases/linux/\\w+/${OLD} application/json murmelo-updater/${OLD}$`),
      );

      await app.page.click('.update-btn');
      await waitFor('the old process to end', async () => (app.process.exitCode !== null || app.process.signalCode !== null ? true : undefined), 60_000);
    } catch (e) {
      throw new Error(`${(e as Error).message}\napp output:\n${app.output}`);
    } finally {
      await app.kill();
    }

    // The restarted process is not our child: its id is in the instance lock.
    const lock = join(home.root, 'data/murmelo/instance.lock');
    restartedPid = await waitFor('the restarted app to hold the instance lock', async () => {
      const pid = Number(readFileSync(lock, 'utf8').split('\n')[0]);
      return pid > 0 && pid !== app.process.pid ? pid : undefined;
    }, 30_000);
    const browserURL = `http://127.0.0.1:${app.debugPort}`;
    await waitFor('the restarted app\'s DevTools', async () => ((await fetch(`${browserURL}/json/version`, { signal: AbortSignal.timeout(2000) })).ok ? true : undefined), 30_000);
    const browser = await puppeteer.connect({ browserURL, defaultViewport: null });
    try {
      const page = await waitFor('the restarted document', async () =>
        (await browser.pages()).find((p) => p.url().startsWith('murmelo://app/')),
      );
      await page.waitForFunction(() => window.__murmeloBridge !== undefined, { timeout: 15_000 });
      const version = await page.evaluate(() => window.__murmeloBridge!.invoke('plugin:app|version'));
      expect(version).toBe(NEW);
      // The new version is not offered an update: the server answers 204 to it, and no notice shows.
      await waitFor('the new version\'s check', async () => (requests.some((r) => r.includes(`/${NEW} `)) ? true : undefined));
    } finally {
      browser.disconnect();
    }

    expect(readFileSync(join(installed, 'share/murmelo/version'), 'utf8')).toBe(`${NEW}\n`);
    expect(readdirSync(join(work, 'apps'))).toEqual(['murmelo']);
  });
});
