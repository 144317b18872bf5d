// A real update of the real app: two builds of it that differ only in version (their settings name a
// release server on 127.0.0.1 and a key made by minisign for this run), the installed older one shows the
// notice, installs the newer one made by the release tool, and restarts into it. A hostile description
// answered at start-up leaves the app running; a signed release whose executable exits at once is rolled
// back, and the old version runs again and says so.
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
let rolledBackPid = 0;
/** What the release server answers the old version: a good release, a broken one, or a hostile description. */
let offering: 'good' | 'broken' | 'deep' = 'good';
let releaseDir = '';
let brokenDir = '';

/** Serves the release description to the old version, 204 to any other, and the release folder's files. */
function startServer(cert: Buffer, key: Buffer): Promise<void> {
  server = createServer({ cert, key }, (req, res) => {
    const path = new URL(req.url ?? '/', 'https://127.0.0.1').pathname;
    requests.push(`${path} ${req.headers.accept ?? ''} ${req.headers['user-agent'] ?? ''}`);
    const release = /^\/api\/releases\/linux\/[^/]+\/([^/]+)$/.exec(path);
    if (release) {
      if (release[1] !== OLD) return void res.writeHead(204).end();
      if (offering === 'deep') {
        // Nested far deeper than any stack copies: what crashed the host at every start.
        const depth = 200_000;
        const body = `{"version":"${NEW}","url":"https://127.0.0.1/x","signature":"s","x":${'['.repeat(depth)}${']'.repeat(depth)}}`;
        return void res.writeHead(200, { 'Content-Type': 'application/json' }).end(body);
      }
      const body = readFileSync(join(offering === 'broken' ? brokenDir : releaseDir, 'release.json'));
      return void res.writeHead(200, { 'Content-Type': 'application/json' }).end(body);
    }
    const download = /^\/downloads\/([\w.-]+)$/.exec(path);
    if (download) {
      try {
        return void res
          .writeHead(200)
          .end(readFileSync(join(offering === 'broken' ? brokenDir : releaseDir, download[1])));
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
  return [
    `VERSION=${version}`,
    `RELEASE_ENDPOINT=https://127.0.0.1:${port}`,
    `UPDATE_PUBKEY=${pubkey}`,
    `UPDATE_TEST_CA=${ca}`,
  ]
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
    'req',
    '-x509',
    '-newkey',
    'ec',
    '-pkeyopt',
    'ec_paramgen_curve:prime256v1',
    '-nodes',
    '-days',
    '1',
    '-subj',
    '/CN=127.0.0.1',
    '-addext',
    'subjectAltName=IP:127.0.0.1',
    '-keyout',
    join(work, 'tls.key'),
    '-out',
    join(work, 'tls.pem'),
  ]);
  releaseDir = join(work, 'release');
  brokenDir = join(work, 'broken-release');
  await startServer(readFileSync(join(work, 'tls.pem')), readFileSync(join(work, 'tls.key')));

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
  await run('cmake', ['--install', BUILD, '--component', 'update_old', '--prefix', join(work, 'apps2/murmelo')]);
  await run('cmake', ['--install', BUILD, '--component', 'update_new', '--prefix', join(work, 'stage/murmelo')]);
  // The test builds trust the test's certificate authority, which the release tool refuses unless told.
  const release = (tree: string, out: string, extra: string[] = []) =>
    run('node', [
      join(ROOT, 'scripts/make-release.mjs'),
      '--tree',
      tree,
      '--key',
      join(keys, 'key.sec'),
      '--url-base',
      `https://127.0.0.1:${port}/downloads`,
      '--out',
      out,
      '--notes',
      'Quieter alerts',
      ...extra,
    ]);
  await expect(release(join(work, 'stage/murmelo'), join(work, 'refused'))).rejects.toThrow(/test build/);
  await release(join(work, 'stage/murmelo'), releaseDir, ['--allow-test-build']);
  // A genuinely signed release of the next version whose executable cannot start.
  const broken = join(work, 'broken/murmelo');
  mkdirSync(join(broken, 'bin'), { recursive: true });
  mkdirSync(join(broken, 'share/murmelo'), { recursive: true });
  writeFileSync(join(broken, 'bin/murmelo'), '#!/bin/sh\nexit 3\n', { mode: 0o755 });
  writeFileSync(join(broken, 'share/murmelo/version'), `${NEW}\n`);
  await release(broken, brokenDir);
  display = await Display.start();
  home = new Home();
}, 1_200_000);

afterAll(async () => {
  if (restartedPid) await stopProcess(restartedPid);
  if (rolledBackPid) await stopProcess(rolledBackPid);
  server?.close();
  await display?.stop();
  home?.remove();
  if (work) rmSync(work, { recursive: true, force: true });
});

/** The process holding the instance lock of `home`, once it is not `not`. */
function lockHolder(h: Home, not: number | undefined): Promise<number> {
  const lock = join(h.root, 'data/murmelo/instance.lock');
  return waitFor(
    'a restarted app to hold the instance lock',
    async () => {
      try {
        const pid = Number(readFileSync(lock, 'utf8').split('\n')[0]);
        return pid > 0 && pid !== not && alive(pid) ? pid : undefined;
      } catch {
        return undefined;
      }
    },
    60_000,
  );
}

describe('updating the installed app', () => {
  it('survives a description nested 200 000 levels deep, answered at start-up', async () => {
    offering = 'deep';
    const checks = () => requests.filter((r) => r.startsWith(`/api/releases/linux/`)).length;
    const before = checks();
    const app = await App.start(display, home, {}, join(work, 'apps/murmelo/bin/murmelo'));
    try {
      await waitFor('the start-up check', async () => (checks() > before ? true : undefined), 30_000);
      // The crash came a fraction of a second after the answer; ten seconds later the host must still run.
      await new Promise((r) => setTimeout(r, 10_000));
      expect(app.process.exitCode).toBeNull();
      expect(app.process.signalCode).toBeNull();
      const config = await app.invoke('get_config');
      expect(config.ok).toBe(true);
      expect(await app.page.$('.update-banner')).toBeNull();
    } catch (e) {
      throw new Error(`${(e as Error).message}\napp output:\n${app.output}`);
    } finally {
      await app.kill();
      offering = 'good';
    }
  });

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
      await waitFor(
        'the old process to end',
        async () => (app.process.exitCode !== null || app.process.signalCode !== null ? true : undefined),
        60_000,
      );
    } catch (e) {
      throw new Error(`${(e as Error).message}\napp output:\n${app.output}`);
    } finally {
      await app.kill();
    }

    // The restarted process is not our child: its id is in the instance lock.
    const lock = join(home.root, 'data/murmelo/instance.lock');
    restartedPid = await waitFor(
      'the restarted app to hold the instance lock',
      async () => {
        const pid = Number(readFileSync(lock, 'utf8').split('\n')[0]);
        return pid > 0 && pid !== app.process.pid ? pid : undefined;
      },
      30_000,
    );
    const browserURL = `http://127.0.0.1:${app.debugPort}`;
    await waitFor(
      "the restarted app's DevTools",
      async () =>
        (await fetch(`${browserURL}/json/version`, { signal: AbortSignal.timeout(2000) })).ok ? true : undefined,
      30_000,
    );
    const browser = await puppeteer.connect({ browserURL, defaultViewport: null });
    try {
      const page = await waitFor('the restarted document', async () =>
        (await browser.pages()).find((p) => p.url().startsWith('murmelo://app/')),
      );
      await page.waitForFunction(() => window.__murmeloBridge !== undefined, { timeout: 15_000 });
      const version = await page.evaluate(() => window.__murmeloBridge!.invoke('plugin:app|version'));
      expect(version).toBe(NEW);
      // The new version is not offered an update: the server answers 204 to it, and no notice shows.
      await waitFor("the new version's check", async () =>
        requests.some((r) => r.includes(`/${NEW} `)) ? true : undefined,
      );
    } finally {
      browser.disconnect();
    }

    expect(readFileSync(join(installed, 'share/murmelo/version'), 'utf8')).toBe(`${NEW}\n`);
    // Once the new version has confirmed, the previous tree is gone.
    await waitFor('the previous tree to go', async () =>
      readdirSync(join(work, 'apps')).length === 1 ? true : undefined,
    );
    expect(readdirSync(join(work, 'apps'))).toEqual(['murmelo']);
  });

  it('rolls back a signed release whose executable exits at once, and the old version says so', async () => {
    offering = 'broken';
    const installed = join(work, 'apps2/murmelo');
    const home2 = new Home();
    const app = await App.start(display, home2, {}, join(installed, 'bin/murmelo'));
    try {
      await leaveWizard(app);
      await app.page.waitForSelector('.update-banner .update-btn', { timeout: 20_000 });
      await app.page.click('.update-btn');
      await waitFor(
        'the old process to end',
        async () => (app.process.exitCode !== null || app.process.signalCode !== null ? true : undefined),
        60_000,
      );
    } catch (e) {
      throw new Error(`${(e as Error).message}\napp output:\n${app.output}`);
    } finally {
      await app.kill();
    }

    rolledBackPid = await lockHolder(home2, app.process.pid);
    const browserURL = `http://127.0.0.1:${app.debugPort}`;
    await waitFor(
      "the restored app's DevTools",
      async () =>
        (await fetch(`${browserURL}/json/version`, { signal: AbortSignal.timeout(2000) })).ok ? true : undefined,
      60_000,
    );
    const browser = await puppeteer.connect({ browserURL, defaultViewport: null });
    try {
      const page = await waitFor('the restored document', async () =>
        (await browser.pages()).find((p) => p.url().startsWith('murmelo://app/')),
      );
      await page.waitForFunction(() => window.__murmeloBridge !== undefined, { timeout: 15_000 });
      expect(await page.evaluate(() => window.__murmeloBridge!.invoke('plugin:app|version'))).toBe(OLD);
      const restored = { page } as unknown as App;
      await leaveWizard(restored);
      const notice = await page.waitForSelector('.update-rolled-back', { timeout: 20_000 });
      expect(await notice!.$eval('span', (s) => s.textContent)).toBe(
        `Update v${NEW} did not start, so the previous version was put back.`,
      );
      await page.screenshot({ path: join(SHOTS, 'rolled-back.png') });
    } finally {
      browser.disconnect();
    }
    expect(readFileSync(join(installed, 'share/murmelo/version'), 'utf8')).toBe(`${OLD}\n`);
    expect(readFileSync(join(installed, 'bin/murmelo')).length).toBeGreaterThan(100_000);
    expect(readdirSync(join(work, 'apps2'))).toEqual(['murmelo']);
    await stopProcess(rolledBackPid);
    rolledBackPid = 0;
    home2.remove();
  });
});
