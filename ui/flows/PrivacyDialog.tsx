// The privacy dialog: what Murmelo does with audio, data and the network, as static text.
import s from '../styles/PrivacyDialog.module.css';
import { useText, type TextKey } from '../text';
import { useBackdropClose } from './backdrop';

export interface PrivacyDialogProps {
  onClose: () => void;
}

const SECTIONS: readonly (readonly [TextKey, TextKey])[] = [
  ['privacy.audioTitle', 'privacy.audioText'],
  ['privacy.dataTitle', 'privacy.dataText'],
  ['privacy.networkTitle', 'privacy.networkText'],
  ['privacy.sponsorsTitle', 'privacy.sponsorsText'],
  ['privacy.rightsTitle', 'privacy.rightsText'],
];

export function PrivacyDialog({ onClose }: PrivacyDialogProps) {
  const { t } = useText();
  const backdrop = useBackdropClose(onClose);
  return (
    <div class={s.overlay} {...backdrop}>
      <div class={s.card} role="dialog" aria-modal="true" aria-labelledby="privacy-title">
        <h2 class={s.title} id="privacy-title">
          {t('privacy.title')}
        </h2>
        <div class={s.content}>
          {SECTIONS.map(([heading, text]) => (
            <section class={s.section} key={heading}>
              <h3 class={s.heading}>{t(heading)}</h3>
              <p class={s.text}>{t(text)}</p>
            </section>
          ))}
        </div>
        <button type="button" class={s.closeBtn} onClick={onClose}>
          {t('privacy.close')}
        </button>
      </div>
    </div>
  );
}
