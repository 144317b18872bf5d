// Stand-in for the level bar until the meter views are merged.
export function LevelBar({ level }: { level: number }) {
  return <div data-view="LevelBar" data-level={level} />;
}
