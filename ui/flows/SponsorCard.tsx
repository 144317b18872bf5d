// A sponsor recommendation: the card of the idle main view or the inline row of the summary; a click opens it.
import s from '../styles/SponsorCard.module.css';
import { useText } from '../text';
import { openSponsorLink, sponsorIcon, type Sponsor } from './sponsors';

export interface SponsorCardProps {
  sponsor: Sponsor | null;
  variant?: 'card' | 'inline';
}

export function SponsorCard({ sponsor, variant = 'card' }: SponsorCardProps) {
  const { t } = useText();
  if (!sponsor) return null;
  const open = (event: MouseEvent) => {
    // The summary's backdrop and the main view must not act on the same click.
    event.stopPropagation();
    void openSponsorLink(sponsor, 'sponsor');
  };
  // Feed texts are rendered as text nodes only: markup in a remote entry shows as its characters.
  if (variant === 'inline') {
    return (
      <div class={s.inline} role="link" data-sponsor={sponsor.id} onClick={open}>
        <span class={s.inlineIcon} aria-hidden="true">
          {sponsorIcon(sponsor.icon)}
        </span>
        <div class={s.inlineContent}>
          <span class={s.inlineTitle}>{sponsor.title}</span>
          <span class={s.inlineDesc}>{sponsor.description}</span>
        </div>
        <span class={s.inlineCta}>{t('sponsor.visit')}</span>
      </div>
    );
  }
  return (
    <div class={s.card} role="link" data-sponsor={sponsor.id} onClick={open}>
      <div class={s.header}>
        <span class={s.icon} aria-hidden="true">
          {sponsorIcon(sponsor.icon)}
        </span>
        <div class={s.brandInfo}>
          <span class={s.brand}>{sponsor.brand}</span>
          <span class={s.title}>{sponsor.title}</span>
        </div>
      </div>
      <p class={s.description}>{sponsor.description}</p>
      <div class={s.footer}>
        <span class={s.tag}>{t('sponsor.recommended')}</span>
        <span class={s.cta}>{t('sponsor.learnMore')}</span>
      </div>
    </div>
  );
}
