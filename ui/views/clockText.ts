// Clock texts of the main view: two-digit minutes and seconds, and the gauge's short streak form.

const twoDigits = (n: number): string => String(n).padStart(2, '0');

/** Whole seconds as "mm:ss"; minutes keep counting past 99 (3725 reads 62:05). */
export function formatClock(seconds: number): string {
  const whole = Math.max(0, Math.floor(seconds));
  return `${twoDigits(Math.floor(whole / 60))}:${twoDigits(whole % 60)}`;
}

/** A streak as "45s" under a minute, else "m:ss" (75 reads 1:15). */
export function formatStreak(seconds: number): string {
  const whole = Math.max(0, Math.floor(seconds));
  const minutes = Math.floor(whole / 60);
  return minutes > 0 ? `${minutes}:${twoDigits(whole % 60)}` : `${whole % 60}s`;
}
