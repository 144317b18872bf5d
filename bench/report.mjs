// Prints the figures of the bench run just finished as tables and files them as bench/results/bench-<time>.json.
import { existsSync, readFileSync, renameSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const dir = fileURLToPath(new URL('./results', import.meta.url));
const current = join(dir, 'current.json');
if (!existsSync(current)) {
  console.error('no bench figures were recorded');
  process.exit(1);
}
const rows = JSON.parse(readFileSync(current, 'utf8'));
for (const section of [...new Set(rows.map((r) => r.section))]) {
  const part = rows.filter((r) => r.section === section);
  const keys = [...new Set(part.flatMap((r) => Object.keys(r)))].filter((k) => k !== 'section');
  const cells = [keys, ...part.map((r) => keys.map((k) => String(r[k] ?? '')))];
  const widths = keys.map((_, i) => Math.max(...cells.map((c) => c[i].length)));
  console.log(`\n${section}`);
  for (const [n, c] of cells.entries()) {
    console.log(c.map((v, i) => v.padEnd(widths[i])).join('  '));
    if (n === 0) console.log(widths.map((w) => '-'.repeat(w)).join('  '));
  }
}
const name = join(dir, `bench-${new Date().toISOString().replace(/[:.]/g, '-')}.json`);
renameSync(current, name);
console.log(`\nwritten to ${name}`);
