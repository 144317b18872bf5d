// @vitest-environment node
// The test runner's closing count: a suite that cannot start, a test that did not run and a suite with no
// tests are failures with their reasons; only a skip that names its reason counts as skipped.
import { execFile, spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';

const ROOT = resolve(__dirname, '../..');
const work = mkdtempSync(join(tmpdir(), 'murmelo-runner-'));
afterAll(() => rmSync(work, { recursive: true, force: true }));

function runner(script: string, env: Record<string, string>, cwd = ROOT): Promise<{ code: number; lines: string[] }> {
  return new Promise((res) => {
    execFile('bash', [script], { env: { ...process.env, ...env }, cwd, timeout: 60_000 }, (error, stdout) => {
      const code = error ? (typeof error.code === 'number' ? error.code : -1) : 0;
      res({ code, lines: stdout.trimEnd().split('\n') });
    });
  });
}

// The ctest suite also compiles the Windows files through the cross compiler, which needs no build: one
// more pass where the compiler is installed, one more failure where it is not.
const mingw = spawnSync('sh', ['-c', 'command -v x86_64-w64-mingw32-g++-posix']).status === 0;
const windows = (passed: number, failed: number) =>
  mingw ? `${passed + 1} passed, ${failed} failed` : `${passed} passed, ${failed + 1} failed`;

describe('run-tests.sh with a build folder that holds no build', () => {
  const empty = join(work, 'empty');
  mkdirSync(empty);
  const run = (suites: string) => runner(join(ROOT, 'scripts/run-tests.sh'), { BUILD_DIR: empty, SUITES: suites });

  it.each([
    ['app', ['not run: app: no executable at'], '0 passed, 1 failed'],
    ['ctest app', ['not run: ctest: no CMake build in', 'not run: app: no executable at'], windows(0, 2)],
  ])(
    'SUITES="%s" ends non-zero and counts each as failed',
    async (suites, reasons, last) => {
      const { code, lines } = await run(suites);
      expect(code).not.toBe(0);
      expect(lines.at(-1)).toBe(last);
      for (const reason of reasons) expect(lines.some((l) => l.startsWith(`${reason} ${empty}`))).toBe(true);
    },
    // The cross compiler reads the Windows headers for each file: seconds on a loaded machine, and the
    // runner's own limit already bounds the run.
    60_000,
  );

  it('refuses a suite name it does not know instead of running nothing', async () => {
    const { code } = await run('apps');
    expect(code).toBe(2);
  });
});

// A copy of the runner in a project of its own: real ctest over a hand-written build folder, real vitest
// over small test files, so the counts come from the tools' own reports.
describe('run-tests.sh over the reports of ctest and vitest', () => {
  const project = join(work, 'project');
  mkdirSync(join(project, 'scripts'), { recursive: true });
  for (const f of ['run-tests.sh', 'test-results.mjs'])
    copyFileSync(join(ROOT, 'scripts', f), join(project, 'scripts', f));
  symlinkSync(join(ROOT, 'node_modules'), join(project, 'node_modules'));
  writeFileSync(
    join(project, 'package.json'),
    JSON.stringify({ type: 'module', scripts: { 'test:ui': 'vitest run --config vitest.config.mjs' } }),
  );
  writeFileSync(
    join(project, 'vitest.config.mjs'),
    'export default { test: { include: [`cases/${process.env.RUNNER_CASE}.test.ts`] } };\n',
  );
  const cases: Record<string, string> = {
    intended: `
      import { it } from 'vitest';
      import { skipBecause } from ${JSON.stringify(join(ROOT, 'tests/app/skip.ts'))};
      it('counts', () => {});
      it('installs as root', (ctx) => { skipBecause(ctx, 'needs root'); });`,
    bare: `
      import { it } from 'vitest';
      it('counts', () => {});
      it.skip('was switched off', () => {});
      it('breaks', () => { throw new Error('no'); });`,
    empty: `import { describe } from 'vitest';\ndescribe('nothing here', () => {});`,
    hook: `
      import { beforeAll, it } from 'vitest';
      beforeAll(() => { throw new Error('set-up broke'); });
      it('needs the set-up', () => {});`,
  };
  mkdirSync(join(project, 'cases'));
  for (const [name, text] of Object.entries(cases)) writeFileSync(join(project, `cases/${name}.test.ts`), text);

  // What gtest_discover_tests registers, with the shell standing in for the test programs.
  const build = join(project, 'build');
  mkdirSync(build);
  const gtestSkip =
    "echo '[ RUN      ] Tray.Menu'; echo 'tray.cpp:9: Skipped'; echo 'no tray host'; echo '[  SKIPPED ] Tray.Menu'";
  writeFileSync(
    join(build, 'CTestTestfile.cmake'),
    [
      'add_test(Config.Reads /bin/sh -c "exit 0")',
      `add_test(Tests_NOT_BUILT ${build}/murmelo_tests_NOT_BUILT)`,
      `add_test(Tray.Menu /bin/sh -c "${gtestSkip}")`,
      'set_tests_properties(Tray.Menu PROPERTIES SKIP_REGULAR_EXPRESSION "\\\\[  SKIPPED \\\\]")',
      'add_test(Config.Writes /bin/sh -c "exit 1")',
      'add_test(Config.Later /bin/sh -c "exit 0")',
      'set_tests_properties(Config.Later PROPERTIES DISABLED TRUE)',
    ].join('\n'),
  );
  const noTests = join(project, 'build-empty');
  mkdirSync(noTests);
  writeFileSync(join(noTests, 'CTestTestfile.cmake'), '');

  const run = (suites: string, buildDir: string, kase = '') =>
    runner(join(project, 'scripts/run-tests.sh'), { BUILD_DIR: buildDir, SUITES: suites, RUNNER_CASE: kase });

  it('counts a missing test program, a GTEST_SKIP and a disabled test as failures, with their reasons', async () => {
    const { code, lines } = await run('ctest', build);
    expect(code).not.toBe(0);
    expect(lines.at(-1)).toBe('1 passed, 4 failed');
    const above = lines.filter((l) => l.startsWith('not run: '));
    expect(above).toEqual([
      expect.stringMatching(/^not run: ctest: Tests_NOT_BUILT: Unable to find executable: .*murmelo_tests_NOT_BUILT$/),
      'not run: ctest: Tray.Menu: skipped: no tray host',
      'not run: ctest: Config.Later: disabled',
    ]);
  });

  it.each([
    ['a ctest run with no tests', 'ctest', noTests, '', 1, ['not run: ctest: no tests'], '0 passed, 1 failed'],
    [
      'a skip that names its reason',
      'ui',
      build,
      'intended',
      0,
      ['skipped: ui: cases/intended.test.ts > installs as root: needs root'],
      '1 passed, 0 failed, 1 skipped',
    ],
    [
      'a bare it.skip beside a failure',
      'ui',
      build,
      'bare',
      1,
      ['not run: ui: cases/bare.test.ts > was switched off: skipped without a reason'],
      '1 passed, 2 failed',
    ],
    ['a vitest file with no tests', 'ui', build, 'empty', 1, [], '0 passed, 1 failed'],
    [
      'a test whose set-up failed',
      'ui',
      build,
      'hook',
      1,
      ['not run: ui: cases/hook.test.ts > needs the set-up: its file failed: set-up broke'],
      '0 passed, 1 failed',
    ],
  ])('%s', async (_, suites, buildDir, kase, exit, listed, last) => {
    const { code, lines } = await run(suites, buildDir, kase);
    expect(code === 0 ? 0 : 1).toBe(exit);
    expect(lines.at(-1)).toBe(last);
    expect(lines.filter((l) => /^(not run|skipped): /.test(l))).toEqual(listed);
  });
});
