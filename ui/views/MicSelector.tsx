// Stand-in for the microphone selector until the meter views are merged.
export interface MicSelectorProps {
  selectedId: string;
  onSelect: (deviceId: string) => void;
  disabled: boolean;
}

export function MicSelector({ selectedId, onSelect, disabled }: MicSelectorProps) {
  return (
    <select data-view="MicSelector" value={selectedId} disabled={disabled} onChange={(e) => onSelect(e.currentTarget.value)}>
      <option value="default">default</option>
      <option value="usb-mic">usb-mic</option>
    </select>
  );
}
