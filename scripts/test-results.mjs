// Reads one suite's report for scripts/run-tests.sh and prints its tally: a first line "passed failed
// skipped", then one line per test that did not run ("not run\tNAME: REASON", counted as failed) and
// per intended skip ("skipped\tNAME: REASON"). Nothing that did not run may count as passed.
//   node scripts/test-results.mjs ctest JUNIT.xml EXIT_STATUS
//   node scripts/test-results.mjs vitest REPORT.json EXIT_STATUS
// A vitest test is an intended skip only when it names its reason in meta.skipReason (tests/app/skip.ts);
// a bare it.skip, a todo or a test left pending is a test that did not run.
import { readFileSync } from 'node:fs';
import { relative } from 'node:path';

const [kind, file, statusText] = process.argv.slice(2);
const status = Number(statusText);
let passed = 0;
let failed = 0;
const notRun = [];
const skipped = [];

const oneLine = (text) => text.replace(/\s+/g, ' ').trim();
const unescapeXml = (text) =>
  text
    .replace(/&lt;/g, '<')
    .replace(/&gt;/g, '>')
    .replace(/&quot;/g, '"')
    .replace(/&apos;/g, "'")
    .replace(/&amp;/g, '&');
const attribute = (tag, name) => {
  const m = tag.match(new RegExp(`\\s${name}="([^"]*)"`));
  return m ? unescapeXml(m[1]) : '';
};

// A GTEST_SKIP prints "file:line: Skipped" and its message on the next line.
function skipMessage(output) {
  const lines = output.split('\n');
  const at = lines.findIndex((l) => /: Skipped$/.test(l.trim()));
  const message = at >= 0 ? oneLine(lines[at + 1] ?? '') : '';
  return message && !message.startsWith('[') ? message : '';
}

function ctest(xml) {
  const cases = [...xml.matchAll(/<testcase\b([^>]*?)(\/>|>([\s\S]*?)<\/testcase>)/g)];
  for (const [, tag, , body = ''] of cases) {
    const name = attribute(tag, 'name');
    const state = attribute(tag, 'status');
    const out = unescapeXml((body.match(/<system-out>([\s\S]*?)<\/system-out>/) || ['', ''])[1]);
    if (state === 'run') passed++;
    else if (state === 'fail') failed++;
    else if (state === 'disabled') notRun.push(`${name}: disabled`);
    else {
      const message = (body.match(/<skipped message="([^"]*)"/) || ['', ''])[1];
      const why =
        message === 'SKIP_REGULAR_EXPRESSION_MATCHED'
          ? `skipped${skipMessage(out) ? `: ${skipMessage(out)}` : ''}`
          : oneLine(out) || unescapeXml(message) || `status ${state || 'unknown'}`;
      notRun.push(`${name}: ${why}`);
    }
  }
  if (cases.length === 0) notRun.push('no tests');
  else if (status !== 0 && failed === 0 && notRun.length === 0) {
    failed++;
    console.error(`ctest exited with status ${status} though every test passed`);
  }
}

function vitest(report) {
  const root = process.cwd();
  let tests = 0;
  for (const result of report.testResults) {
    const where = relative(root, result.name);
    // A file that fails to load has no test results but still counts as a failure.
    if (result.status === 'failed' && result.assertionResults.length === 0) failed++;
    for (const t of result.assertionResults) {
      tests++;
      const name = `${where} > ${t.fullName}`;
      if (t.status === 'passed') passed++;
      else if (t.status === 'failed') failed++;
      else if (typeof t.meta?.skipReason === 'string' && t.status === 'skipped')
        skipped.push(`${name}: ${t.meta.skipReason}`);
      else if (result.message && t.status !== 'todo')
        // The file itself failed (a hook, say) before the test could run.
        notRun.push(`${name}: its file failed: ${oneLine(result.message).slice(0, 200)}`);
      else notRun.push(`${name}: ${t.status === 'todo' ? 'todo' : `${t.status} without a reason`}`);
    }
  }
  if (tests === 0 && failed === 0) notRun.push('no tests');
  else if (status !== 0 && failed === 0 && notRun.length === 0) {
    failed++;
    console.error(`vitest exited with status ${status} though every test passed`);
  }
}

const text = readFileSync(file, 'utf8');
if (kind === 'ctest') ctest(text);
else if (kind === 'vitest') vitest(JSON.parse(text));
else {
  console.error(`unknown report kind '${kind}'`);
  process.exit(2);
}
console.log(passed, failed + notRun.length, skipped.length);
for (const line of notRun) console.log(`not run\t${line}`);
for (const line of skipped) console.log(`skipped\t${line}`);
