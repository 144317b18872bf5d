// A session minute by minute: one column per minute (or per merged span), its height the time counted
// in it, split by zone in the zones' colours from SILENT at the bottom to TOO LOUD at the top.
import { ZONE_NAMES, type ZoneMinute } from '../engine';
import { ZONE_PALETTE } from '../styles/palette';
import s from '../styles/SessionTimeline.module.css';
import { useText, type TextApi } from '../text';
import { formatClock } from '../text/clockText';
import { axisMinutes, dominantZone, timelineColumns, tooLoudMinutes, type TimelineColumn } from './timeline';

export interface SessionTimelineProps {
  minutes: readonly ZoneMinute[];
  /** Counted seconds of the session, for the spoken summary; the timeline's own sum when absent. */
  durationSeconds?: number;
  id?: string;
}

type Translate = TextApi['t'];

function axisText(t: Translate, minute: number): string {
  if (minute === 0) return '0';
  return minute % 60 === 0 && minute >= 60
    ? t('timeline.hours', { value: minute / 60 })
    : t('timeline.minutes', { value: minute });
}

function columnTitle(t: Translate, column: TimelineColumn): string {
  const zones = ZONE_NAMES.map((name, z) => ({ name, seconds: column.seconds[z] }))
    .filter((z) => z.seconds > 0)
    .map((z) => `${t(`zones.${z.name}`)} ${formatClock(z.seconds)}`)
    .join(', ');
  const from = column.startMinute * 60;
  return t('timeline.column', { from: formatClock(from), to: formatClock(from + column.total), zones });
}

/** The timeline, or nothing for an empty one. */
export function SessionTimeline({ minutes, durationSeconds, id }: SessionTimelineProps) {
  const { t } = useText();
  if (minutes.length === 0) return null;
  const layout = timelineColumns(minutes);
  const capacitySeconds = layout.span * 60;
  const total = durationSeconds ?? minutes.reduce((sum, m) => sum + m[0] + m[1] + m[2] + m[3] + m[4], 0);
  const zone = dominantZone(minutes);
  const loud = tooLoudMinutes(minutes);
  const label = [
    t('timeline.summary', { duration: formatClock(total), zone: zone ? t(`zones.${zone}`) : '' }),
    loud > 0 ? t('timeline.tooLoud', { count: loud }) : t('timeline.neverTooLoud'),
  ].join(' ');

  return (
    <figure class={s.timeline} id={id}>
      <div class={s.chart} role="img" aria-label={label} title={label}>
        {layout.columns.map((column) => (
          <div
            class={s.column}
            key={column.startMinute}
            title={columnTitle(t, column)}
            style={{ height: `${(100 * column.total) / capacitySeconds}%` }}
          >
            {ZONE_NAMES.map((name, z) =>
              column.seconds[z] > 0 ? (
                <div
                  key={name}
                  class={s.part}
                  data-zone={name}
                  style={{ flexGrow: column.seconds[z], background: ZONE_PALETTE[name].color }}
                />
              ) : null,
            )}
          </div>
        ))}
      </div>
      <div class={s.axis} aria-hidden="true">
        {axisMinutes(layout.capacity).map((minute) => (
          <span
            key={minute}
            class={s.tick}
            data-edge={minute === 0 ? 'start' : minute === layout.capacity ? 'end' : undefined}
            style={{ left: `${(100 * minute) / layout.capacity}%` }}
          >
            {axisText(t, minute)}
          </span>
        ))}
      </div>
    </figure>
  );
}
