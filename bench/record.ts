// Collects the figures of one bench run: each file adds rows, and report.mjs turns them into the table.
import { mkdirSync, readFileSync, writeFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const resultsDir = fileURLToPath(new URL('./results', import.meta.url));
const current = join(resultsDir, 'current.json');

export interface Row {
  section: string;
  case: string;
  [figure: string]: string | number | null;
}

/** Adds rows to the run in progress (bench/results/current.json), keeping what earlier files wrote. */
export function record(...rows: Row[]): void {
  mkdirSync(resultsDir, { recursive: true });
  const old: Row[] = existsSync(current) ? (JSON.parse(readFileSync(current, 'utf8')) as Row[]) : [];
  writeFileSync(current, JSON.stringify([...old, ...rows], null, 2));
}

/** Median and 99th percentile by nearest rank. */
export function quantiles(values: number[]): { median: number; p99: number; mean: number } {
  const sorted = Float64Array.from(values).sort();
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil(q * sorted.length) - 1))];
  const mean = values.reduce((a, b) => a + b, 0) / Math.max(1, values.length);
  return { median: at(0.5), p99: at(0.99), mean };
}

export const round = (x: number, digits = 3): number => Number(x.toFixed(digits));
