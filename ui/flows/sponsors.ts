// Placeholder for sponsor recommendations: a rotation that has no sponsor to show yet.

export interface Sponsor {
  readonly id: string;
  readonly title: string;
}

export class SponsorRotation {
  readonly current: Sponsor | null = null;

  /** Calls the listener when `current` changes; returns the action that stops listening. */
  subscribe(_listener: () => void): () => void {
    return () => undefined;
  }
}
