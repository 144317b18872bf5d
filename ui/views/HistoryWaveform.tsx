// Plot of the last 120 levels under the gauge, with the limit drawn across it and a trace coloured by zone.

import { useLayoutEffect, useMemo, useRef } from 'preact/hooks';
import { buildZoneTable, classifyZone, sessionStore, useSession, type Zone } from '../engine';
import s from '../styles/HistoryWaveform.module.css';
import { ZONE_PALETTE } from '../styles/palette';
import { useText } from '../text';
import { drawWhileShown } from './drawWhileShown';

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
  for (const z of zones) if (z.max >= value) return ZONE_PALETTE[z.name].color;
  return ZONE_PALETTE[zones[zones.length - 1].name].color;
}

const SVG_NS = 'http://www.w3.org/2000/svg';
// Scrolled steps before the tape is drawn afresh from x = 0: keeps its coordinates small, as the
// renderer stores them in single precision.
const MAX_SCROLL = 600;

/** Whether `next` is `prev` moved one place to the left with one new level at the end. */
function shiftedByOne(prev: readonly number[], next: readonly number[]): boolean {
  const n = next.length;
  if (prev.length !== n || n < 2) return false;
  for (let i = 1; i < n; i++) if (!Object.is(prev[i], next[i - 1])) return false;
  return true;
}

function svgNode<K extends keyof SVGElementTagNameMap>(
  tag: K,
  attributes: Record<string, string>,
): SVGElementTagNameMap[K] {
  const node = document.createElementNS(SVG_NS, tag);
  for (const [name, value] of Object.entries(attributes)) node.setAttribute(name, value);
  return node;
}

/**
 * The trace on a tape that scrolls: a new level moves the tape one step to the left and draws only the new
 * step at its end, reusing the node of the step that left the plot; other histories are drawn in full.
 */
class TracePainter {
  // Steps oldest first, in drawing order; the values last written to them.
  private readonly lines: SVGLineElement[] = [];
  private ys: string[] = [];
  private strokes: string[] = [];
  private xs: string[] = [];
  private readonly area: SVGPolygonElement | null;
  private readonly sheen: SVGPolylineElement;
  private drawn: readonly number[] | null = null;
  private drawnHead = '';
  private headX = '';
  private headY = '';
  // Steps the tape has scrolled since it was last drawn in full.
  private scrolled = 0;

  constructor(
    private readonly svg: SVGSVGElement,
    private readonly tape: SVGGElement,
    count: number,
    private readonly head: SVGCircleElement,
    private readonly fillStops: SVGStopElement[],
  ) {
    tape.replaceChildren();
    tape.removeAttribute('transform');
    this.area = count >= 2 ? svgNode('polygon', { fill: 'url(#waveFillGrad)' }) : null;
    if (this.area) tape.append(this.area);
    for (let i = 1; i < count; i++) {
      const line = svgNode('line', { fill: 'none', 'stroke-width': '1.5', 'stroke-opacity': '0.85' });
      this.lines.push(line);
      tape.append(line);
    }
    this.sheen = svgNode('polyline', { fill: 'none', stroke: 'url(#waveGrad)', 'stroke-width': '0.5' });
    tape.append(this.sheen);
  }

  draw(history: readonly number[], zones: readonly Zone[], headColor: string): void {
    if (this.drawn && sameLevels(this.drawn, history) && headColor === this.drawnHead) return;
    if (
      this.drawn &&
      history.length === SAMPLES &&
      this.scrolled < MAX_SCROLL &&
      this.sheen.points &&
      shiftedByOne(this.drawn, history)
    )
      this.scroll(history, zones);
    else this.drawAll(history, zones);
    this.drawHead(history, headColor);
  }

  /** Every node from x = 0, writing only what differs from what they show. */
  private drawAll(history: readonly number[], zones: readonly Zone[]): void {
    if (this.scrolled !== 0) {
      this.scrolled = 0;
      this.tape.removeAttribute('transform');
    }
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
      const x = String(xOf(i));
      if (this.xs[i] !== x) {
        this.xs[i] = x;
        if (i > 0) this.lines[i - 1].setAttribute('x2', x);
        if (i < n - 1) this.lines[i].setAttribute('x1', x);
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
    this.drawn = history;
  }

  /**
   * One level more: the tape moves a step to the left, the oldest step's node becomes the newest step and
   * the outlines lose their first point and gain one at the end.
   */
  private scroll(history: readonly number[], zones: readonly Zone[]): void {
    const n = history.length;
    const k = ++this.scrolled;
    const xOf = (i: number): number => ((i + k) / (n - 1)) * WIDTH;
    const level = history[n - 1];
    const y = yText(level);
    const line = this.lines.shift()!;
    this.lines.push(line);
    const x1 = String(xOf(n - 2));
    const x2 = String(xOf(n - 1));
    line.setAttribute('x1', x1);
    line.setAttribute('x2', x2);
    line.setAttribute('y1', this.ys[n - 1]);
    line.setAttribute('y2', y);
    const color = colorOf((history[n - 2] + level) / 2, zones);
    line.setAttribute('stroke', color);
    // Drawn last, as the newest step always is.
    this.tape.insertBefore(line, this.sheen);
    this.ys.shift();
    this.ys.push(y);
    this.xs.shift();
    this.xs.push(x2);
    this.strokes.shift();
    this.strokes.push(color);

    const newest = () => {
      const point = this.svg.createSVGPoint();
      point.x = xOf(n - 1);
      point.y = yOf(level);
      return point;
    };
    const sheen = this.sheen.points;
    sheen.removeItem(0);
    sheen.appendItem(newest());
    const area = this.area?.points;
    if (area) {
      // The trace's points, then the bottom corners under its last and its first point.
      area.removeItem(0);
      area.insertItemBefore(newest(), n - 1);
      area.getItem(n).x = xOf(n - 1);
      area.getItem(n + 1).x = xOf(0);
    }
    this.tape.setAttribute('transform', `translate(${-(k / (n - 1)) * WIDTH} 0)`);
    this.drawn = history;
  }

  private drawHead(history: readonly number[], headColor: string): void {
    const n = history.length;
    // The newest sample always stands at the right edge.
    const hx = String(WIDTH);
    const hy = n > 0 ? yText(history[n - 1]) : String(HEIGHT);
    if (hx !== this.headX) this.head.setAttribute('cx', (this.headX = hx));
    if (hy !== this.headY) this.head.setAttribute('cy', (this.headY = hy));
    if (headColor !== this.drawnHead) {
      this.head.setAttribute('fill', headColor);
      for (const stop of this.fillStops) stop.setAttribute('stop-color', headColor);
    }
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
  const tapeRef = useRef<SVGGElement>(null);
  const head = useRef<{ history: readonly number[]; zone: Zone | null; color: string } | null>(null);

  // Every frame brings a new history. Drawing it through a render would rebuild and compare 119 line
  // elements per frame, most of a frame's script; instead the trace's own nodes are scrolled and written.
  useLayoutEffect(() => {
    const svg = svgRef.current!;
    const painter = new TracePainter(svg, tapeRef.current!, count, svg.querySelector('circle')!, [
      ...svg.querySelectorAll<SVGStopElement>('#waveFillGrad stop'),
    ]);
    // The shared classifier gives the head the zone the store has just given the same newest level; a
    // repeat call with that level leaves the classifier where it is. Only new levels or a new zone ask
    // again: a new limit alone does not reclassify.
    const headColorOf = (history: readonly number[], zone: Zone | null) => {
      const last = head.current;
      if (last && last.history === history && last.zone === zone) return last.color;
      const color =
        history.length > 0
          ? ZONE_PALETTE[classifyZone(history[history.length - 1]).name].color
          : ZONE_PALETTE[zones[0].name].color;
      head.current = { history, zone, color };
      return color;
    };
    if (props.history) {
      painter.draw(props.history, zones, headColorOf(props.history, null));
      return undefined;
    }
    let history = sessionStore.getState().history;
    return drawWhileShown(
      (st, prev) => {
        // Compared by content: in silence every frame brings a new array of zeros, and none may repaint.
        // The head's colour is the store's zone, so a new zone redraws it even when the levels did not change.
        const moved = !sameLevels(st.history, history);
        if (!moved && st.zone === prev.zone) return;
        if (moved) history = st.history;
        painter.draw(history, zones, headColorOf(history, st.zone));
      },
      () => {
        const st = sessionStore.getState();
        history = st.history;
        painter.draw(history, zones, headColorOf(history, st.zone));
      },
    );
  }, [props.history, zones, count]);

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
        {/* The trace's nodes, made and written by its painter. */}
        <g ref={tapeRef} />
        <circle r={3} />
      </svg>
    </div>
  );
}
