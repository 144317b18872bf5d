// The footer's "Export CSV" button: downloads the stored sessions and the sponsor click counts.
import { loadSessionHistory, now } from '../engine';
import s from '../styles/ExportButton.module.css';
import { useText } from '../text';
import { sessionsCsv, sponsorClicksCsv, utcDateStamp } from './csv';
import { downloadTextFile } from './downloadTextFile';
import { readSponsorClicks } from './sponsorClicks';

/** Downloads one file per non-empty source; with both empty nothing happens. */
function exportCsvFiles(): void {
  const records = loadSessionHistory();
  const clicks = readSponsorClicks();
  const stamp = utcDateStamp(now());
  if (records.length > 0) downloadTextFile(sessionsCsv(records), `murmelo-sessions-${stamp}.csv`);
  if (Object.keys(clicks).length > 0) downloadTextFile(sponsorClicksCsv(clicks), `murmelo-sponsor-clicks-${stamp}.csv`);
}

export function ExportButton() {
  const { t } = useText();
  return (
    <button type="button" class={s.btn} title={t('export.tooltip')} onClick={exportCsvFiles}>
      {t('export.csv')}
    </button>
  );
}
