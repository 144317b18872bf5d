// The four numbers beside the gauge: session time, peak, too-loud episodes and the streak.

import { roundHalfUp, useSession } from '../engine';
import s from '../styles/SessionStatsPanel.module.css';
import { useText } from '../text';
import { formatClock } from '../text/clockText';

function Stat(props: { value: string | number; label: string; valueClass?: string }) {
  return (
    <div class={s.stat}>
      <span class={props.valueClass ? `${s.value} ${props.valueClass}` : s.value}>{props.value}</span>
      <span class={s.label}>{props.label}</span>
    </div>
  );
}

export function SessionStatsPanel() {
  const { t } = useText();
  // One primitive per field: the level changes every frame and none of these needs a new object for it.
  const sessionSeconds = useSession((st) => st.sessionSeconds);
  const peakLevel = useSession((st) => st.peakLevel);
  const tooLoudCount = useSession((st) => st.tooLoudCount);
  const streakSeconds = useSession((st) => st.streakSeconds);
  const bestStreak = useSession((st) => st.bestStreak);

  // The running streak shows in green only while it is the session's best; otherwise the best shows, dimmed.
  const running = streakSeconds > 0 && streakSeconds >= bestStreak;
  return (
    <div class={s.container}>
      <Stat value={formatClock(sessionSeconds)} label={t('stats.session')} />
      <Stat value={roundHalfUp(peakLevel)} label={t('stats.peak')} />
      <Stat value={tooLoudCount} label={t('stats.tooLoud')} valueClass={s.loud} />
      <Stat
        value={formatClock(Math.max(streakSeconds, bestStreak))}
        label={t(running ? 'stats.streak' : 'stats.bestStreak')}
        valueClass={running ? s.streak : s.streakDim}
      />
    </div>
  );
}
