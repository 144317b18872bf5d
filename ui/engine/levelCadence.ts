// The pace of levels: 60 a second whatever the display's refresh rate, so the smoother, the 30-level
// average and the 120-level history span the same time on a 144 Hz screen as on a 60 Hz one.

/** One level per period of a 60 Hz display. */
export const LEVEL_PERIOD_MS = 1000 / 60;
/** How early a frame may come and still count as the next period's: absorbs a 60 Hz display's jitter. */
export const LEVEL_SLACK_MS = LEVEL_PERIOD_MS / 4;

/**
 * Decides for each display frame (or timer expiry) whether it takes a level. Levels are due on a fixed
 * 60 Hz schedule, so faster frames are skipped without the rate drifting below 60; a caller that falls
 * more than a period behind starts a new schedule instead of taking levels in a burst.
 */
export class LevelCadence {
  private dueAt = -Infinity;

  /** The next call takes a level whenever it comes. */
  reset(): void {
    this.dueAt = -Infinity;
  }

  /** Whether a frame at `t` milliseconds takes a level; when it does, the next one is scheduled. */
  take(t: number): boolean {
    if (t < this.dueAt - LEVEL_SLACK_MS) {
      // A clock set back by more than a period: begin again from here rather than wait for it.
      if (this.dueAt - t <= LEVEL_PERIOD_MS + LEVEL_SLACK_MS) return false;
    }
    this.dueAt += LEVEL_PERIOD_MS;
    // Already due again (frames were lost or the clock was set back): count the period from this frame.
    if (!(this.dueAt > t) || this.dueAt > t + LEVEL_PERIOD_MS + LEVEL_SLACK_MS) this.dueAt = t + LEVEL_PERIOD_MS;
    return true;
  }
}
