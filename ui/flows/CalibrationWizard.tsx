// The first screen of every start: welcome, how calibration works, a breathing warm-up, ten seconds of
// listening on the wizard's own capture, and the proposed limit.
import { useEffect, useMemo, useState } from 'preact/hooks';
import { displayScale, sessionStore, useSession } from '../engine';
import s from '../styles/CalibrationWizard.module.css';
import { ZONE_PALETTE } from '../styles/palette';
import { captureEndText, useText, type TextKey } from '../text';
import { MicSelector } from '../views/MicSelector';
import { BreathingExercise } from './BreathingExercise';
import { createListener, FALLBACK_LIMIT, LISTEN_SECONDS, type CalibrationResult } from './calibrationListener';

export type WizardStep = 'intro' | 'how' | 'breathe' | 'listening' | 'result';

export const WARMUP_CYCLES = 3;

export interface CalibrationWizardProps {
  /** Called once, right after the wizard has marked the user calibrated. */
  onComplete: () => void;
}

/** The live meter's colour for a raw level. */
export function liveMeterColor(level: number): string {
  if (level > 80) return ZONE_PALETTE.TOO_LOUD.color;
  if (level > 50) return ZONE_PALETTE.GOOD.color;
  return ZONE_PALETTE.QUIET.color;
}

const FEATURES: readonly [TextKey, TextKey][] = [
  ['calibration.featureCalibration', 'calibration.featureCalibrationDesc'],
  ['calibration.featureZones', 'calibration.featureZonesDesc'],
  ['calibration.featureAlerts', 'calibration.featureAlertsDesc'],
  ['calibration.featureCooldown', 'calibration.featureCooldownDesc'],
  ['calibration.featureStreaks', 'calibration.featureStreaksDesc'],
  ['calibration.featureScoring', 'calibration.featureScoringDesc'],
];

export function CalibrationWizard({ onComplete }: CalibrationWizardProps) {
  const { t, richText } = useText();
  const selectedMic = useSession((st) => st.selectedMic);
  const [step, setStep] = useState<WizardStep>('intro');
  const [secondsLeft, setSecondsLeft] = useState(LISTEN_SECONDS);
  const [liveLevel, setLiveLevel] = useState(0);
  const [result, setResult] = useState<CalibrationResult>({ averageLevel: 0, suggestedLimit: FALLBACK_LIMIT });
  // The line for why the microphone could not be opened, if it could not.
  const [micError, setMicError] = useState<TextKey | null>(null);

  const listener = useMemo(
    () =>
      createListener({
        setLevel: setLiveLevel,
        setSecondsLeft,
        finish(r) {
          setResult(r);
          setStep('result');
        },
        fail(reason) {
          setMicError(captureEndText(reason));
          setStep('how');
        },
      }),
    [],
  );
  // Stable, so the breathing exercise is not restarted by the wizard's own redraws.
  const startListening = useMemo(
    () => () => {
      setStep('listening');
      setSecondsLeft(LISTEN_SECONDS);
      setLiveLevel(0);
      setMicError(null);
      listener.start();
    },
    [],
  );
  useEffect(() => () => listener.release(), []);

  const leave = (limit?: number) => {
    const store = sessionStore.getState();
    if (limit !== undefined) store.setThreshold(limit);
    store.setCalibrated(true);
    onComplete();
  };

  const primary = (label: string, action: () => void) => (
    <button type="button" class={s.primary} onClick={action}>
      {label}
    </button>
  );
  const secondary = (label: string, action: () => void) => (
    <button type="button" class={s.secondary} onClick={action}>
      {label}
    </button>
  );

  let page;
  switch (step) {
    case 'intro':
      page = (
        <>
          <h1 class={s.title}>{t('calibration.welcomeTitle')}</h1>
          <p class={s.text}>{t('calibration.welcomeText')}</p>
          <ul class={s.featureList}>
            {FEATURES.map(([name, desc]) => (
              <li key={name}>
                <span>
                  <strong>{t(name)}</strong> — {t(desc)}
                </span>
              </li>
            ))}
          </ul>
          <div class={s.actions}>
            {primary(t('calibration.next'), () => setStep('how'))}
            {secondary(t('calibration.skipSetup'), () => leave())}
          </div>
        </>
      );
      break;
    case 'how':
      page = (
        <>
          <h1 class={s.title}>{t('calibration.howTitle')}</h1>
          <p class={s.text}>{richText('calibration.howText1')}</p>
          <p class={s.text}>{richText('calibration.howText2')}</p>
          <div class={s.instruction}>{t('calibration.howInstruction')}</div>
          <div class={s.micWrap}>
            <MicSelector
              selectedId={selectedMic}
              onSelect={(id) => sessionStore.getState().setSelectedMic(id)}
              failed={micError !== null}
            />
          </div>
          {micError && (
            <p class="error" role="alert">
              {t(micError)}
            </p>
          )}
          <div class={s.actions}>
            {primary(t('calibration.next'), () => {
              setMicError(null);
              setStep('breathe');
            })}
            {secondary(t('calibration.setManually'), () => leave())}
          </div>
        </>
      );
      break;
    case 'breathe':
      page = (
        <>
          <h1 class={s.title}>{t('calibration.warmupTitle')}</h1>
          <p class={s.text}>{t('calibration.warmupText')}</p>
          <div class={s.breatheWrap}>
            <BreathingExercise cycles={WARMUP_CYCLES} onComplete={startListening} onSkip={startListening} />
          </div>
        </>
      );
      break;
    case 'listening':
      page = (
        <>
          <h1 class={s.title}>{t('calibration.listeningTitle')}</h1>
          <div class={s.meter}>
            <div
              class={s.meterFill}
              style={{ width: `${displayScale(liveLevel)}%`, background: liveMeterColor(liveLevel) }}
            />
          </div>
          <div class={s.countdown}>{secondsLeft}s</div>
          <p class={s.hint}>{t('calibration.listeningHint')}</p>
        </>
      );
      break;
    case 'result':
      page = (
        <>
          <h1 class={s.title}>{t('calibration.completeTitle')}</h1>
          <div class={s.results}>
            <div class={s.resultItem}>
              <span class={s.resultValue}>{result.averageLevel}</span>
              <span class={s.resultLabel}>{t('calibration.avgLevel')}</span>
            </div>
            <div class={s.resultItem}>
              <span class={s.resultValue}>{result.suggestedLimit}</span>
              <span class={s.resultLabel}>{t('calibration.suggestedLimit')}</span>
            </div>
          </div>
          <p class={s.text}>{richText('calibration.completeText')}</p>
          <div class={s.actions}>
            {primary(t('calibration.useSetting'), () => leave(result.suggestedLimit))}
            {secondary(t('calibration.redo'), startListening)}
            {secondary(t('calibration.setManually'), () => leave())}
          </div>
        </>
      );
      break;
  }

  return (
    <div class={s.overlay}>
      <div class={s.card} role="dialog" aria-modal="true" data-step={step}>
        {page}
      </div>
    </div>
  );
}
