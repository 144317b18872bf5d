// The install tree as users get it. The Debian package: built by CPack, its contents and computed
// dependencies, its desktop entry and metainfo checked by the freedesktop and AppStream validators, then
// installed with apt (CI is root on a throwaway machine), started by the desktop entry's command under Xvfb
// until the wizard greets, and removed again, also when a step fails. The release archive: made by the
// release tool from the same tree.
import { execFile, spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { App, BUILD_DIR, Display, Home } from './harness';
import { skipBecause } from './skip';

const run = promisify(execFile);
const ROOT = resolve(__dirname, '../..');
const BUILD = BUILD_DIR;
const SHOTS = join(ROOT, 'test-output/package');
const ID = 'com.quillfen.murmelo';
const DESKTOP = `usr/share/applications/${ID}.desktop`;
const METAINFO = `usr/share/metainfo/${ID}.metainfo.xml`;
const ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256, 512];
const isRoot = process.getuid?.() === 0;

let work: string;
let deb: string;
/** The package's files unpacked, as they land under / when installed. */
let tree: string;
/** Set once this test has asked apt to install a package that was not there before. */
let installedByTest = false;

/** The package's state as dpkg records it: "install ok installed" when fully there, "" when unknown. */
async function packageStatus(): Promise<string> {
  try {
    return (await run('dpkg-query', ['-W', '-f=${Status}', 'murmelo'])).stdout;
  } catch {
    return '';
  }
}
const installed = async () => (await packageStatus()) === 'install ok installed';

/** apt and dpkg wait for a lock another installer on the machine may hold, instead of failing at once. */
const APT = ['-y', '-q', '-o', 'DPkg::Lock::Timeout=300'];
const aptEnv = { ...process.env, DEBIAN_FRONTEND: 'noninteractive' };

async function removePackage(): Promise<void> {
  await run('apt-get', [...APT, 'remove', 'murmelo'], { env: aptEnv, maxBuffer: 16 << 20 });
}

/**
 * Holds a lock of the whole machine while this test owns the installed package: a test run beside it
 * would install or remove the same package meanwhile. Answers the action that lets it go.
 */
async function holdPackageLock(): Promise<() => Promise<void>> {
  const holder = spawn('flock', [join(tmpdir(), 'murmelo-package-test.lock'), 'sh', '-c', 'echo held; exec cat'], {
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  await new Promise<void>((held, failed) => {
    holder.stdout.once('data', () => held());
    holder.once('exit', (code) => failed(new Error(`flock ended with ${code}`)));
  });
  return () =>
    new Promise<void>((done) => {
      holder.once('exit', () => done());
      holder.stdin.end();
    });
}

/** "Key=Value" lines of a desktop entry's main group. */
function desktopEntry(text: string): Map<string, string> {
  const entries = new Map<string, string>();
  let inMain = false;
  for (const line of text.split('\n')) {
    if (line.startsWith('[')) inMain = line === '[Desktop Entry]';
    else if (inMain && line.includes('='))
      entries.set(line.slice(0, line.indexOf('=')), line.slice(line.indexOf('=') + 1));
  }
  return entries;
}

/** Width and height from a PNG's header chunk. */
function pngSize(path: string): [number, number] {
  const bytes = readFileSync(path);
  expect(bytes.subarray(1, 4).toString('latin1')).toBe('PNG');
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  work = mkdtempSync(join(tmpdir(), 'murmelo-package-'));
  // A folder of this run's own: a test run beside it packs the same build.
  const PACKAGES = join(work, 'package');
  await run('cpack', ['--config', join(BUILD, 'CPackConfig.cmake'), '-B', PACKAGES], {
    cwd: BUILD,
    maxBuffer: 64 << 20,
  });
  const debs = readdirSync(PACKAGES).filter((f) => /^murmelo_.*\.deb$/.test(f));
  expect(debs).toHaveLength(1);
  deb = join(PACKAGES, debs[0]);
  tree = join(work, 'root');
  await run('dpkg-deb', ['-x', deb, tree]);
}, 900_000);

afterAll(async () => {
  // Whatever failed on the way, even a half-done install, the machine is left without the package this
  // test installed.
  const status = await packageStatus();
  if (installedByTest && status !== '' && !status.includes('not-installed')) await removePackage();
  if (work) rmSync(work, { recursive: true, force: true });
}, 600_000);

describe('the .deb', () => {
  it('holds the install tree under /usr, named and versioned as the app, with computed dependencies', async () => {
    const version = readFileSync(join(tree, 'usr/share/murmelo/version'), 'utf8').trim();
    expect(version).toBe(JSON.parse(readFileSync(join(ROOT, 'package.json'), 'utf8')).version);
    const { stdout: arch } = await run('dpkg', ['--print-architecture']);
    expect(deb.endsWith(`murmelo_${version}_${arch.trim()}.deb`)).toBe(true);

    const { stdout: listing } = await run('dpkg-deb', ['-c', deb]);
    const files = listing
      .split('\n')
      .filter((l) => l.startsWith('-'))
      .map((l) => l.slice(l.indexOf('./') + 2).replace(/ -> .*$/, ''))
      .sort();
    const icons = ICON_SIZES.map((n) => `usr/share/icons/hicolor/${n}x${n}/apps/${ID}.png`);
    expect(files).toEqual([DESKTOP, METAINFO, 'usr/bin/murmelo', ...icons, 'usr/share/murmelo/version'].sort());
    expect(listing).toMatch(/^-rwxr-xr-x root\/root .* \.\/usr\/bin\/murmelo$/m);

    const field = async (name: string) => (await run('dpkg-deb', ['-f', deb, name])).stdout.trim();
    expect(await field('Package')).toBe('murmelo');
    expect(await field('Version')).toBe(version);
    expect(await field('Description')).toMatch(/^Real-time microphone loudness monitor for gamers\n/);
    const depends = (await field('Depends')).split(/,\s*/).map((d) => d.split(' ')[0]);
    // Found by dpkg-shlibdeps in the executable's libraries, plus the platform plugins Qt loads at run time.
    // Debian 13 renamed some libraries for its 64-bit time_t ("t64").
    for (const lib of [
      'libc6',
      'libqt6webenginecore6',
      'libqt6webenginewidgets6',
      'libqt6widgets6',
      'libsodium23',
      'libarchive13',
      'qt6-qpa-plugins',
    ])
      expect(depends.filter((d) => d === lib || d === `${lib}t64`)).toHaveLength(1);
    // The Chinese, Japanese and Korean glyphs come with the app where apt installs recommendations.
    expect((await field('Recommends')).split(/,\s*/)).toContain('fonts-noto-cjk');
    // The executable is stripped: no debug sections travel to users.
    const { stdout: sections } = await run('readelf', ['-S', '-W', join(tree, 'usr/bin/murmelo')]);
    expect(sections).not.toContain('.debug_info');
  });

  it('carries a desktop entry and metainfo that the validators accept, and the mark in every size', async () => {
    const desktop = join(tree, DESKTOP);
    const metainfo = join(tree, METAINFO);
    const validated = await run('desktop-file-validate', [desktop]);
    expect(validated.stdout + validated.stderr).toBe('');
    await run('appstreamcli', ['validate', '--no-net', '--pedantic', metainfo]);

    const entry = desktopEntry(readFileSync(desktop, 'utf8'));
    expect(entry.get('Name')).toBe('Murmelo');
    expect(entry.get('Exec')).toBe('murmelo');
    expect(entry.get('Icon')).toBe(ID);
    expect(entry.get('StartupWMClass')).toBe('murmelo');
    expect(entry.get('Categories')).toBe('AudioVideo;Audio;');
    expect(entry.get('Comment')).toMatch(/microphone/);

    const xml = readFileSync(metainfo, 'utf8');
    const version = readFileSync(join(tree, 'usr/share/murmelo/version'), 'utf8').trim();
    expect(xml).toContain(`<id>${ID}</id>`);
    expect(xml).toContain('<summary>Real-time microphone loudness monitor for gamers</summary>');
    expect(xml).toContain(`<launchable type="desktop-id">${ID}.desktop</launchable>`);
    expect(xml).toMatch(
      new RegExp(`<release version="${version.replace(/\./g, '\\.')}" date="\\d{4}-\\d{2}-\\d{2}"/>`),
    );
    expect(xml).toMatch(/<screenshot type="default">[\s\S]*<image>https:\/\/[^<]+\.png<\/image>/);

    for (const n of ICON_SIZES)
      expect(pngSize(join(tree, `usr/share/icons/hicolor/${n}x${n}/apps/${ID}.png`))).toEqual([n, n]);
  });

  it('installs with apt, starts from its desktop entry to the wizard, and removes cleanly', async (ctx) => {
    if (!isRoot) skipBecause(ctx, 'apt-get install needs root (CI runs as root)');
    const release = await holdPackageLock();
    try {
      installedByTest = !(await installed());
      await run('apt-get', [...APT, 'install', '--no-install-recommends', deb], { env: aptEnv, maxBuffer: 16 << 20 });
      expect(await installed()).toBe(true);

      // The menu runs the entry's Exec through PATH.
      const exec = desktopEntry(readFileSync(`/${DESKTOP}`, 'utf8')).get('Exec')!;
      const { stdout: found } = await run('sh', ['-c', 'command -v "$0"', exec]);
      expect(found.trim()).toBe('/usr/bin/murmelo');

      const display = await Display.start();
      const home = new Home();
      let app: App | undefined;
      try {
        app = await App.start(display, home, {}, found.trim());
        await app.page.waitForSelector('[data-step="intro"]', { timeout: 30_000 });
        await app.page.screenshot({ path: join(SHOTS, 'installed-wizard.png') });
        const win = await app.window();
        // Desktops group the window under the launcher by this class and the entry's StartupWMClass.
        expect(await display.x('xprop', '-id', win.id, 'WM_CLASS')).toContain('"murmelo", "murmelo"');
        expect(await app.invoke('plugin:app|identifier')).toEqual({ ok: true, value: ID });
        const version = readFileSync('/usr/share/murmelo/version', 'utf8').trim();
        expect(await app.invoke('plugin:app|version')).toEqual({ ok: true, value: version });
        expect(await app.quit()).toBe(0);
        app = undefined;
      } finally {
        await app?.kill();
        await display.stop();
        home.remove();
      }

      if (installedByTest) {
        await removePackage();
        expect(await installed()).toBe(false);
        for (const gone of ['/usr/bin/murmelo', `/${DESKTOP}`, `/${METAINFO}`, '/usr/share/murmelo'])
          expect(existsSync(gone), gone).toBe(false);
      }
    } finally {
      // Left as found, before another run may take its turn.
      try {
        const status = await packageStatus();
        if (installedByTest && status !== '' && !status.includes('not-installed')) await removePackage();
        installedByTest = false;
      } finally {
        await release();
      }
    }
  }, 600_000);
});

describe('the release archive', () => {
  it('is made from the same install tree, and a tree the updater could not replace later is refused', async () => {
    const stage = join(work, 'stage/murmelo');
    await run('cmake', ['--install', BUILD, '--prefix', stage]);
    await run('minisign', ['-G', '-W', '-p', join(work, 'key.pub'), '-s', join(work, 'key.sec')]);
    const release = (tree: string, out: string) =>
      run('node', [
        join(ROOT, 'scripts/make-release.mjs'),
        '--tree',
        tree,
        '--key',
        join(work, 'key.sec'),
        '--url-base',
        'https://127.0.0.1/downloads',
        '--out',
        join(work, out),
      ]);
    await release(stage, 'release');
    const [archive] = readdirSync(join(work, 'release')).filter((f) => f.endsWith('.tar.gz'));
    const { stdout } = await run('tar', ['-tzf', join(work, 'release', archive)]);
    for (const path of [
      'bin/murmelo',
      'share/murmelo/version',
      DESKTOP,
      METAINFO,
      `usr/share/icons/hicolor/48x48/apps/${ID}.png`,
    ])
      expect(stdout.split('\n')).toContain(`murmelo/${path.replace(/^usr\//, '')}`);

    writeFileSync(join(stage, 'bin/helper'), '');
    const refused = await release(stage, 'refused').then(
      () => '',
      (e: { stderr: string }) => e.stderr,
    );
    expect(refused).toMatch(/bin holds helper/);
  });
});
