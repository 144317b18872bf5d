// The meters' drawing follows the store only while the document is shown: a window hidden in the tray gets
// its levels in batches that nobody sees, and writing each of them into the nodes would be the page's main
// cost there. Coming back, a view draws the store as it is then.
import { sessionStore, type SessionStore } from '../engine';

/**
 * Calls `draw` at once and whenever the document is shown again after being hidden, and `onChange` for each
 * store change while it is shown. Returns the unsubscribe function.
 */
export function drawWhileShown(
  onChange: (state: SessionStore, previous: SessionStore) => void,
  draw: () => void,
): () => void {
  let unsubscribe: (() => void) | undefined;
  const follow = () => {
    if (document.hidden) {
      unsubscribe?.();
      unsubscribe = undefined;
    } else if (!unsubscribe) {
      unsubscribe = sessionStore.subscribe(onChange);
    }
  };
  const visibility = () => {
    const wasHidden = !unsubscribe;
    follow();
    if (wasHidden && unsubscribe) draw();
  };
  draw();
  follow();
  document.addEventListener('visibilitychange', visibility);
  return () => {
    document.removeEventListener('visibilitychange', visibility);
    unsubscribe?.();
    unsubscribe = undefined;
  };
}
