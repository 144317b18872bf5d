// Inline look of the crash screen, which must show even when the stylesheet or the view tree failed.

import type { JSX } from 'preact';
import { ZONE_PALETTE, zoneRgba } from './palette';

type Look = JSX.CSSProperties;

const button: Look = {
  padding: '12px 24px',
  minHeight: '44px',
  borderRadius: '8px',
  fontSize: '14px',
  cursor: 'pointer',
};

export const crashScreenLook = {
  screen: {
    display: 'flex',
    flexDirection: 'column',
    alignItems: 'center',
    justifyContent: 'center',
    height: '100vh',
    padding: '32px',
    boxSizing: 'border-box',
    background: '#080c14',
    color: '#e2e8f0',
    fontFamily: '"SF Pro Display", "Segoe UI", system-ui, sans-serif',
    textAlign: 'center',
  },
  badge: {
    display: 'flex',
    alignItems: 'center',
    justifyContent: 'center',
    width: '48px',
    height: '48px',
    borderRadius: '50%',
    background: zoneRgba('TOO_LOUD', 0.15),
    color: ZONE_PALETTE.TOO_LOUD.color,
    fontSize: '24px',
    fontWeight: '700',
    margin: '0 0 16px',
  },
  heading: { fontSize: '20px', fontWeight: '700', margin: '0 0 8px' },
  message: {
    fontSize: '13px',
    color: '#94a3b8',
    lineHeight: '1.5',
    maxWidth: '320px',
    fontFamily: '"SF Mono", "Cascadia Code", monospace',
    wordBreak: 'break-word',
    overflowWrap: 'anywhere',
    margin: '0 0 24px',
  },
  buttons: { display: 'flex', gap: '8px' },
  tryAgain: { ...button, background: ZONE_PALETTE.GOOD.color, color: '#080c14', border: 'none', fontWeight: '700' },
  reload: { ...button, background: 'none', color: '#94a3b8', border: '1px solid rgba(255,255,255,0.07)' },
} satisfies Record<string, Look>;
