// @vitest-environment node
// The test runner's count: a suite that cannot start is a failure with its reason, never a silent skip.
import { execFile } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';

const ROOT = resolve(__dirname, '../..');
const empty = mkdtempSync(join(tmpdir(), 'murmelo-runner-'));
afterAll(() => rmSync(empty, { recursive: true, force: true }));

function runner(suites: string): Promise<{ code: number; lines: string[] }> {
  return new Promise((res) => {
    execFile(
      'bash',
      [join(ROOT, 'scripts/run-tests.sh')],
      { env: { ...process.env, BUILD_DIR: empty, SUITES: suites }, timeout: 60_000 },
      (error, stdout) => {
        const code = error ? (typeof error.code === 'number' ? error.code : -1) : 0;
        res({ code, lines: stdout.trimEnd().split('\n') });
      },
    );
  });
}

describe('run-tests.sh with a build folder that holds no build', () => {
  it.each([
    ['app', ['not run: app: no executable at'], '0 passed, 1 failed'],
    ['ctest app', ['not run: ctest: no CMake build in', 'not run: app: no executable at'], '0 passed, 2 failed'],
  ])('SUITES="%s" ends non-zero and counts each as failed', async (suites, reasons, last) => {
    const { code, lines } = await runner(suites);
    expect(code).not.toBe(0);
    expect(lines.at(-1)).toBe(last);
    for (const reason of reasons) expect(lines.some((l) => l.startsWith(`${reason} ${empty}`))).toBe(true);
  });

  it('refuses a suite name it does not know instead of running nothing', async () => {
    const { code } = await runner('apps');
    expect(code).toBe(2);
  });
});
