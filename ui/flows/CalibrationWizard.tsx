// Placeholder for the calibration wizard: one button that marks the user calibrated, which reveals the main view.
import { sessionStore } from '../engine';
import { t } from '../text';

export interface CalibrationWizardProps {
  onComplete: () => void;
}

export function CalibrationWizard({ onComplete }: CalibrationWizardProps) {
  const finish = () => {
    sessionStore.getState().setCalibrated(true);
    onComplete();
  };
  return (
    <div data-placeholder="CalibrationWizard" style={{ padding: '32px', textAlign: 'center' }}>
      <h1 style={{ fontSize: '20px', marginBottom: '16px' }}>{t('calibration.welcomeTitle')}</h1>
      <button type="button" class="btn btn-start" onClick={finish}>
        {t('calibration.skipSetup')}
      </button>
    </div>
  );
}
