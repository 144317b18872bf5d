// The reminder to rest the voice during long sessions: a passive banner that stays until the user dismisses it.
import s from '../styles/MicroRestBanner.module.css';
import { useText } from '../text';

export interface MicroRestBannerProps {
  /** Clears the reminder; the shell passes the store's `dismissMicroRest`. */
  onDismiss: () => void;
}

export function MicroRestBanner({ onDismiss }: MicroRestBannerProps) {
  const { t } = useText();
  return (
    <div class={s.banner} role="status">
      <div class={s.iconWrap}>
        <svg width="20" height="20" viewBox="0 0 20 20" fill="none" stroke="currentColor" aria-hidden="true">
          <circle cx="10" cy="10" r="9" stroke-width="1.5" opacity="0.5" />
          <path d="M10 5v5l3 3" stroke-width="1.5" stroke-linecap="round" />
        </svg>
      </div>
      <div class={s.content}>
        <span class={s.title}>{t('microRest.title')}</span>
        <span class={s.text}>{t('microRest.text')}</span>
      </div>
      <button type="button" class={s.dismiss} onClick={() => onDismiss()}>
        {t('microRest.dismiss')}
      </button>
    </div>
  );
}
