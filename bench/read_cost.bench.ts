// The host's work per level read: build/murmelo_read_cost pushes 1/60 s of samples into the level reader
// for each read (the read and its level included) and times every one; here its figures join the table.
import { execFileSync } from 'node:child_process';
import { resolve } from 'node:path';
import { describe, it } from 'vitest';
import { record } from './record';

const PROGRAM = resolve(__dirname, '../build/murmelo_read_cost');
const READS = Number(process.env.BENCH_READS ?? 20000);

describe('host work per read', () => {
  it('times the push, read and level of each 1/60 s of samples', () => {
    const out = execFileSync(PROGRAM, [String(READS)], { encoding: 'utf8' });
    for (const line of out.trim().split('\n')) {
      const r = JSON.parse(line) as Record<string, number>;
      record({
        section: 'host work per level read (µs; p99 target ≤ 50)',
        case: `${r.rate / 1000} kHz, ${r.channels} ch`,
        reads: r.reads,
        median: r.median_us,
        p99: r.p99_us,
        max: r.max_us,
      });
    }
  });
});
