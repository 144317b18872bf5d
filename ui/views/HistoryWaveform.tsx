// Plot of the last 120 levels under the gauge, with the limit drawn across it and a trace coloured by zone.

import type { VNode } from 'preact';
import { useMemo } from 'preact/hooks';
import { buildZoneTable, classifyZone, useSession, type Zone } from '../engine';
import s from '../styles/HistoryWaveform.module.css';
import { useText } from '../text';

export interface HistoryWaveformProps {
  /** Levels, oldest first; the store's `history` when left out. */
  history?: readonly number[];
  /** The limit; the store's `threshold` when left out. */
  threshold?: number;
}

const WIDTH = 400;
const HEIGHT = 72;

const yOf = (level: number): number => HEIGHT - (level / 100) * HEIGHT;

// Number-to-text conversions of the 120 points are most of a frame's script here; the texts of whole levels
// at the 120 fixed positions are made once and shared by every frame.
const SAMPLES = 120;
const LEVELS = 101;
const yTexts: string[] = [];
const pointTexts: string[][] = [];

function yText(level: number): string {
  if (Number.isInteger(level) && level >= 0 && level < LEVELS) return (yTexts[level] ??= String(yOf(level)));
  return String(yOf(level));
}

function pointText(i: number, x: number, level: number): string {
  if (Number.isInteger(level) && level >= 0 && level < LEVELS) {
    const row = (pointTexts[i] ??= []);
    return (row[level] ??= `${x},${yOf(level)}`);
  }
  return `${x},${yOf(level)}`;
}

/** Same levels in the same order: a new history array that draws the same picture needs no redraw. */
export function sameLevels(a: readonly number[], b: readonly number[]): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (!Object.is(a[i], b[i])) return false;
  return true;
}

// Never redrawn: the same nodes every frame let the renderer skip them.
const GRID = [25, 50, 75].map((level) => (
  <line key={level} x1={0} y1={yOf(level)} x2={WIDTH} y2={yOf(level)} stroke="#ffffff08" stroke-width={1} />
));

/** Colour of a raw value: the first zone whose maximum reaches it, without hysteresis. */
function colorOf(value: number, zones: readonly Zone[]): string {
  for (const z of zones) if (z.max >= value) return z.color;
  return zones[zones.length - 1].color;
}

interface Trace {
  /** "x,y" per point, joined by blanks. */
  points: string;
  area: string;
  segments: VNode[];
  head: [number, number];
  headColor: string;
}

function buildTrace(history: readonly number[], zones: readonly Zone[], headColor: string): Trace {
  const n = history.length;
  // A single sample stands at the right edge, where the newest one always is.
  const xOf = (i: number): number => (n > 1 ? (i / (n - 1)) * WIDTH : WIDTH);
  let points = '';
  const segments: VNode[] = [];
  let px = 0;
  let py = 0;
  // The shared texts hold only for the store's 120 positions.
  const shared = n === SAMPLES;
  let pyText = '';
  for (let i = 0; i < n; i++) {
    const x = xOf(i);
    const y = yOf(history[i]);
    const point = shared ? pointText(i, x, history[i]) : `${x},${y}`;
    points += i === 0 ? point : ` ${point}`;
    const yt = yText(history[i]);
    if (i > 0) {
      const color = colorOf((history[i - 1] + history[i]) / 2, zones);
      segments.push(
        <line
          key={i}
          x1={px}
          y1={pyText}
          x2={x}
          y2={yt}
          fill="none"
          stroke={color}
          stroke-width={1.5}
          stroke-opacity={0.85}
        />,
      );
    }
    px = x;
    py = y;
    pyText = yt;
  }
  const area = n >= 2 ? `${points} ${xOf(n - 1)},${HEIGHT} ${xOf(0)},${HEIGHT}` : '';
  const head: [number, number] = n > 0 ? [px, py] : [WIDTH, HEIGHT];
  return { points, area, segments, head, headColor };
}

export function HistoryWaveform(props: HistoryWaveformProps) {
  const { t } = useText();
  // Compared by content: in silence every frame brings a new array of zeros, and none of them may repaint.
  const history = useSession((st) => props.history ?? st.history, sameLevels);
  // The head's colour is the store's zone for the store's history, so a new zone redraws it even when the
  // levels did not change.
  const zone = useSession((st) => (props.history ? null : st.zone));
  const threshold = useSession((st) => props.threshold ?? st.threshold);

  const zones = useMemo(() => buildZoneTable(threshold), [threshold]);
  // The shared classifier gives the head the zone the store has just given the same newest level; a repeat
  // call with that level leaves the classifier where it is.
  const headColor = useMemo(
    () => (history.length > 0 ? classifyZone(history[history.length - 1]).color : zones[0].color),
    [history, zone],
  );
  const trace = useMemo(() => buildTrace(history, zones, headColor), [history, zones, headColor]);

  const limitY = yOf(threshold);
  return (
    <div class={s.container}>
      <svg class={s.svg} viewBox={`0 0 ${WIDTH} ${HEIGHT}`} preserveAspectRatio="none" overflow="visible">
        <defs>
          <linearGradient id="waveFillGrad" x1="0" y1="0" x2="0" y2="1">
            <stop offset="0%" stop-color={trace.headColor} stop-opacity="0.25" />
            <stop offset="100%" stop-color={trace.headColor} stop-opacity="0.02" />
          </linearGradient>
          <linearGradient id="waveGrad" x1="0" y1="0" x2="1" y2="0">
            <stop offset="0%" stop-color="#e2e8f0" stop-opacity="0" />
            <stop offset="100%" stop-color="#e2e8f0" stop-opacity="0.8" />
          </linearGradient>
        </defs>
        {GRID}
        <line
          x1={0}
          y1={limitY}
          x2={WIDTH}
          y2={limitY}
          stroke="#ff1744"
          stroke-width={1}
          stroke-dasharray="4 3"
          opacity={0.6}
        />
        <text class={s.limitLabel} x={WIDTH - 4} y={limitY - 3} text-anchor="end">
          {t('wave.limit')}
        </text>
        {trace.area && <polygon points={trace.area} fill="url(#waveFillGrad)" />}
        {trace.segments}
        <polyline points={trace.points} fill="none" stroke="url(#waveGrad)" stroke-width={0.5} />
        <circle cx={trace.head[0]} cy={trace.head[1]} r={3} fill={trace.headColor} />
      </svg>
    </div>
  );
}
