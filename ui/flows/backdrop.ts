// Closing a dialog by clicking its dimmed layer, and only that.
import { useRef } from 'preact/hooks';

/**
 * Handlers for the layer around a dialog's card. A press that starts in the card and is released on the
 * layer (selecting text, say) makes a click on the layer too; it must not close the dialog.
 */
export function useBackdropClose(onClose: () => void) {
  const pressedOnLayer = useRef(false);
  return {
    onMouseDown: (event: MouseEvent) => {
      pressedOnLayer.current = event.target === event.currentTarget;
    },
    onClick: (event: MouseEvent) => {
      if (event.target === event.currentTarget && pressedOnLayer.current) onClose();
      pressedOnLayer.current = false;
    },
  };
}
