// Stand-in for the session statistics panel until the meter views are merged.
export function SessionStatsPanel() {
  return <div data-view="SessionStatsPanel" />;
}
