// The locally kept count of clicks per sponsor id: counted on each click, read by the export.

export const SPONSOR_CLICKS_KEY = 'murmelo_sponsor_clicks';

/** The stored counts by sponsor id; an empty map when nothing readable is stored. */
export function readSponsorClicks(): Record<string, number> {
  try {
    const text = localStorage.getItem(SPONSOR_CLICKS_KEY);
    if (!text) return {};
    const parsed: unknown = JSON.parse(text);
    if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) return {};
    // No prototype: an id such as "__proto__" from a remote feed is a key like any other.
    const clicks: Record<string, number> = Object.create(null) as Record<string, number>;
    // Only real counts: anything else in the stored object would print as junk in the file.
    for (const [id, count] of Object.entries(parsed))
      if (typeof count === 'number' && Number.isFinite(count)) clicks[id] = count;
    return clicks;
  } catch {
    return {};
  }
}

/** Adds one click for `id`. An unreadable stored map is left as it is, and a failing storage is ignored. */
export function recordSponsorClick(id: string): void {
  try {
    const text = localStorage.getItem(SPONSOR_CLICKS_KEY);
    const parsed: unknown = text ? JSON.parse(text) : {};
    if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) return;
    const clicks = Object.assign(Object.create(null) as Record<string, unknown>, parsed);
    const count = clicks[id];
    clicks[id] = (typeof count === 'number' && Number.isFinite(count) ? count : 0) + 1;
    localStorage.setItem(SPONSOR_CLICKS_KEY, JSON.stringify(clicks));
  } catch {
    // Storage refused or the stored text is unreadable: the click still opens its link, uncounted.
  }
}
