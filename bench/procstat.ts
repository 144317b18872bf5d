// CPU time and memory of a whole process group (the host and all its web engine processes) from /proc.
import { readdirSync, readFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';

const TICKS = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim()) || 100;

function read(path: string): string | undefined {
  try {
    return readFileSync(path, 'utf8');
  } catch {
    return undefined; // the process ended between listing and reading
  }
}

/** Pids whose process group is `group`. */
function members(group: number): number[] {
  const pids: number[] = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const stat = read(`/proc/${name}/stat`);
    if (!stat) continue;
    // The command name may hold blanks and parentheses: fields start after the last ')'.
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    if (Number(fields[2]) === group) pids.push(Number(name));
  }
  return pids;
}

/** The part a process plays: the host, or the web engine's process type (renderers are forked by the zygote). */
function kindOf(pid: number): string {
  const type = /--type=([a-z-]+)/.exec(read(`/proc/${pid}/cmdline`) ?? '')?.[1];
  return type === undefined ? 'host' : type === 'zygote' || type === 'renderer' ? 'renderer' : 'other';
}

/** Seconds of CPU (user + system) each member of the group has used so far, with its part. */
function cpuSeconds(group: number): Map<number, { seconds: number; kind: string }> {
  const out = new Map<number, { seconds: number; kind: string }>();
  for (const pid of members(group)) {
    const stat = read(`/proc/${pid}/stat`);
    if (!stat) continue;
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    out.set(pid, { seconds: (Number(fields[11]) + Number(fields[12])) / TICKS, kind: kindOf(pid) });
  }
  return out;
}

/** Seconds of CPU each thread of the group has used so far, keyed "part: thread name" (threads of one name add up). */
function threadSeconds(group: number): Map<string, number> {
  const out = new Map<string, number>();
  for (const pid of members(group)) {
    const kind = kindOf(pid);
    let tasks: string[] = [];
    try {
      tasks = readdirSync(`/proc/${pid}/task`);
    } catch {
      continue;
    }
    for (const tid of tasks) {
      const stat = read(`/proc/${pid}/task/${tid}/stat`);
      if (!stat) continue;
      const comm = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const key = `${kind}: ${comm}`;
      out.set(key, (out.get(key) ?? 0) + (Number(fields[11]) + Number(fields[12])) / TICKS);
    }
  }
  return out;
}

/** Total RSS and PSS of the group in MiB. */
export function memory(group: number): { rss: number; pss: number } {
  let rss = 0;
  let pss = 0;
  for (const pid of members(group)) {
    const rollup = read(`/proc/${pid}/smaps_rollup`) ?? '';
    rss += Number(/^Rss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
    pss += Number(/^Pss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
  }
  return { rss: rss / 1024, pss: pss / 1024 };
}

export interface Usage {
  /** Percent of one core over the window. */
  cpu: number;
  /** The same split into the host process, the renderers and the engine's other processes. */
  cpuHost: number;
  cpuRenderer: number;
  cpuOther: number;
  rssMiB: number;
  pssMiB: number;
  processes: number;
  /** Percent of one core per "part: thread name", the busiest first. */
  threads: [string, number][];
}

/** CPU over `seconds` of wall time, and memory sampled every 5 s and averaged. */
export async function measure(group: number, seconds: number): Promise<Usage> {
  const before = cpuSeconds(group);
  const threadsBefore = threadSeconds(group);
  const start = performance.now();
  const samples: { rss: number; pss: number }[] = [];
  const end = start + seconds * 1000;
  while (performance.now() < end) {
    await new Promise((r) => setTimeout(r, Math.min(5000, end - performance.now())));
    samples.push(memory(group));
  }
  const after = cpuSeconds(group);
  const threadsAfter = threadSeconds(group);
  const wall = (performance.now() - start) / 1000;
  const used: Record<string, number> = { host: 0, renderer: 0, other: 0 };
  for (const [pid, t] of after) used[t.kind] += t.seconds - (before.get(pid)?.seconds ?? 0);
  const pct = (seconds: number) => (100 * seconds) / wall;
  const avg = (k: 'rss' | 'pss') => samples.reduce((a, s) => a + s[k], 0) / Math.max(1, samples.length);
  return {
    cpu: pct(used.host + used.renderer + used.other),
    cpuHost: pct(used.host),
    cpuRenderer: pct(used.renderer),
    cpuOther: pct(used.other),
    rssMiB: avg('rss'),
    pssMiB: avg('pss'),
    processes: after.size,
    threads: [...threadsAfter]
      .map(([k, t]): [string, number] => [k, pct(t - (threadsBefore.get(k) ?? 0))])
      .filter(([, p]) => p >= 0.05)
      .sort((a, b) => b[1] - a[1]),
  };
}
