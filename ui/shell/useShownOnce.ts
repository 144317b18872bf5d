// Whether the window has been on screen yet: a start in the tray loads the document in a hidden window, and
// what greets the user waits until they open it.
import { useEffect, useState } from 'preact/hooks';

const onScreen = (): boolean => typeof document === 'undefined' || document.visibilityState !== 'hidden';

/** False while the document has never been visible; true from its first showing on. */
export function useShownOnce(): boolean {
  const [shown, setShown] = useState(onScreen);
  useEffect(() => {
    if (shown) return;
    const check = () => {
      if (onScreen()) setShown(true);
    };
    document.addEventListener('visibilitychange', check);
    check();
    return () => document.removeEventListener('visibilitychange', check);
  }, [shown]);
  return shown;
}
