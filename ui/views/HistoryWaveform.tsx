// Stand-in for the history waveform until the meter views are merged.
export function HistoryWaveform({ history, threshold }: { history: readonly number[]; threshold: number }) {
  return <div data-view="HistoryWaveform" data-points={history.length} data-threshold={threshold} />;
}
