// Placeholder for the sponsor card: shows the sponsor's title, nothing without one.
import type { Sponsor } from './sponsors';

export function SponsorCard({ sponsor, variant = 'card' }: { sponsor: Sponsor | null; variant?: 'card' | 'inline' }) {
  if (!sponsor) return null;
  return (
    <div data-placeholder="SponsorCard" data-variant={variant}>
      {sponsor.title}
    </div>
  );
}
