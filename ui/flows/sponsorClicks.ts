// The locally kept count of clicks per sponsor id, as the export reads it.

export const SPONSOR_CLICKS_KEY = 'murmelo_sponsor_clicks';

/** The stored counts by sponsor id; an empty map when nothing readable is stored. */
export function readSponsorClicks(): Record<string, number> {
  try {
    const text = localStorage.getItem(SPONSOR_CLICKS_KEY);
    if (!text) return {};
    const parsed: unknown = JSON.parse(text);
    if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) return {};
    const clicks: Record<string, number> = {};
    // Only real counts: anything else in the stored object would print as junk in the file.
    for (const [id, count] of Object.entries(parsed)) if (typeof count === 'number' && Number.isFinite(count)) clicks[id] = count;
    return clicks;
  } catch {
    return {};
  }
}
