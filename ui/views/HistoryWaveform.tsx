// Plot of the last 120 levels under the gauge, with the limit drawn across it and a trace coloured by zone.

import { useLayoutEffect, useMemo, useRef } from 'preact/hooks';
import { buildZoneTable, classifyZone, sessionStore, useSession, type Zone } from '../engine';
import s from '../styles/HistoryWaveform.module.css';
import { ZONE_PALETTE } from '../styles/palette';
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

/** The nodes whose attributes follow the history, and the values last written to them. */
class TracePainter {
  private ys: string[] = [];
  private strokes: string[] = [];
  private drawn: readonly number[] | null = null;
  private drawnHead = '';
  private headX = '';
  private headY = '';

  constructor(
    private readonly lines: SVGLineElement[],
    private readonly area: SVGPolygonElement | null,
    private readonly sheen: SVGPolylineElement,
    private readonly head: SVGCircleElement,
    private readonly fillStops: SVGStopElement[],
  ) {}

  /**
   * Writes only what differs from the last frame: one level shifts every y, but the colours and the head
   * mostly stay, and a history with the same levels writes nothing at all.
   */
  draw(history: readonly number[], zones: readonly Zone[], headColor: string): void {
    if (this.drawn && sameLevels(this.drawn, history) && headColor === this.drawnHead) return;
    const n = history.length;
    // A single sample stands at the right edge, where the newest one always is.
    const xOf = (i: number): number => (n > 1 ? (i / (n - 1)) * WIDTH : WIDTH);
    const shared = n === SAMPLES;
    let points = '';
    for (let i = 0; i < n; i++) {
      const point = shared ? pointText(i, xOf(i), history[i]) : `${xOf(i)},${yOf(history[i])}`;
      points += i === 0 ? point : ` ${point}`;
      const y = yText(history[i]);
      if (this.ys[i] !== y) {
        this.ys[i] = y;
        if (i > 0) this.lines[i - 1].setAttribute('y2', y);
        if (i < n - 1) this.lines[i].setAttribute('y1', y);
      }
      if (i > 0) {
        const color = colorOf((history[i - 1] + history[i]) / 2, zones);
        if (this.strokes[i - 1] !== color) {
          this.strokes[i - 1] = color;
          this.lines[i - 1].setAttribute('stroke', color);
        }
      }
    }
    this.sheen.setAttribute('points', points);
    this.area?.setAttribute('points', `${points} ${xOf(n - 1)},${HEIGHT} ${xOf(0)},${HEIGHT}`);
    const hx = n > 0 ? String(xOf(n - 1)) : String(WIDTH);
    const hy = n > 0 ? yText(history[n - 1]) : String(HEIGHT);
    if (hx !== this.headX) this.head.setAttribute('cx', (this.headX = hx));
    if (hy !== this.headY) this.head.setAttribute('cy', (this.headY = hy));
    if (headColor !== this.drawnHead) {
      this.head.setAttribute('fill', headColor);
      for (const stop of this.fillStops) stop.setAttribute('stop-color', headColor);
    }
    this.drawn = history;
    this.drawnHead = headColor;
  }
}

export function HistoryWaveform(props: HistoryWaveformProps) {
  const { t } = useText();
  const threshold = useSession((st) => props.threshold ?? st.threshold);
  // Only the number of samples shapes the nodes; the levels themselves are written straight into them.
  const count = useSession((st) => (props.history ?? st.history).length);
  const zones = useMemo(() => buildZoneTable(threshold), [threshold]);
  const svgRef = useRef<SVGSVGElement>(null);
  const head = useRef<{ history: readonly number[]; zone: Zone | null; color: string } | null>(null);

  // Every frame brings a new history. Drawing it through a render would rebuild and compare 119 line
  // elements per frame, most of a frame's script; instead the fixed nodes get the changed attributes.
  useLayoutEffect(() => {
    const svg = svgRef.current!;
    const painter = new TracePainter(
      [...svg.querySelectorAll<SVGLineElement>('line[data-step]')],
      svg.querySelector('polygon'),
      svg.querySelector('polyline')!,
      svg.querySelector('circle')!,
      [...svg.querySelectorAll<SVGStopElement>('#waveFillGrad stop')],
    );
    // The shared classifier gives the head the zone the store has just given the same newest level; a
    // repeat call with that level leaves the classifier where it is. Only new levels or a new zone ask
    // again: a new limit alone does not reclassify.
    const headColorOf = (history: readonly number[], zone: Zone | null) => {
      const last = head.current;
      if (last && last.history === history && last.zone === zone) return last.color;
      const color = history.length > 0 ? classifyZone(history[history.length - 1]).color : zones[0].color;
      head.current = { history, zone, color };
      return color;
    };
    if (props.history) {
      painter.draw(props.history, zones, headColorOf(props.history, null));
      return undefined;
    }
    let history = sessionStore.getState().history;
    painter.draw(history, zones, headColorOf(history, sessionStore.getState().zone));
    return sessionStore.subscribe((st, prev) => {
      // Compared by content: in silence every frame brings a new array of zeros, and none may repaint.
      // The head's colour is the store's zone, so a new zone redraws it even when the levels did not change.
      const moved = !sameLevels(st.history, history);
      if (!moved && st.zone === prev.zone) return;
      if (moved) history = st.history;
      painter.draw(history, zones, headColorOf(history, st.zone));
    });
  }, [props.history, zones, count]);

  const xOf = (i: number): number => (count > 1 ? (i / (count - 1)) * WIDTH : WIDTH);
  const steps = [];
  for (let i = 1; i < count; i++) {
    steps.push(
      <line key={i} data-step={i} x1={xOf(i - 1)} x2={xOf(i)} fill="none" stroke-width={1.5} stroke-opacity={0.85} />,
    );
  }
  const limitY = yOf(threshold);
  return (
    <div class={s.container}>
      <svg ref={svgRef} class={s.svg} viewBox={`0 0 ${WIDTH} ${HEIGHT}`} preserveAspectRatio="none" overflow="visible">
        <defs>
          <linearGradient id="waveFillGrad" x1="0" y1="0" x2="0" y2="1">
            <stop offset="0%" stop-opacity="0.25" />
            <stop offset="100%" stop-opacity="0.02" />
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
          stroke={ZONE_PALETTE.TOO_LOUD.color}
          stroke-width={1}
          stroke-dasharray="4 3"
          opacity={0.6}
        />
        <text class={s.limitLabel} x={WIDTH - 4} y={limitY - 3} text-anchor="end">
          {t('wave.limit')}
        </text>
        {count >= 2 && <polygon fill="url(#waveFillGrad)" />}
        {steps}
        <polyline fill="none" stroke="url(#waveGrad)" stroke-width={0.5} />
        <circle r={3} />
      </svg>
    </div>
  );
}
