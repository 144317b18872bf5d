// Clock texts of the main view: minutes and seconds, two digits each, minutes counting on past 99.

/** 247 → "04:07", 3725 → "62:05". */
export function formatClock(totalSeconds: number): string {
  const seconds = Math.max(0, Math.floor(totalSeconds));
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${pad(Math.floor(seconds / 60))}:${pad(seconds % 60)}`;
}
