// The first screen of every start: welcome, how calibration works, a breathing warm-up, ten seconds of
// listening on the wizard's own capture, and the proposed limit.
import { useEffect, useMemo, useState } from 'preact/hooks';
import {
  computeLevel,
  createAnalyser,
  displayScale,
  LevelCadence,
  now,
  openCapture,
  releaseCapture,
  roundHalfUp,
  sessionStore,
  suggestThreshold,
  useSession,
} from '../engine';
import s from '../styles/CalibrationWizard.module.css';
import { ZONE_PALETTE } from '../styles/palette';
import { useText, type TextKey } from '../text';
import { MicSelector } from '../views/MicSelector';
import { BreathingExercise } from './BreathingExercise';

export type WizardStep = 'intro' | 'how' | 'breathe' | 'listening' | 'result';

export const LISTEN_SECONDS = 10;
export const SAMPLE_FLOOR = 5;
export const FALLBACK_LIMIT = 70;
export const WARMUP_CYCLES = 3;

export interface CalibrationWizardProps {
  /** Called once, right after the wizard has marked the user calibrated. */
  onComplete: () => void;
}

export interface CalibrationResult {
  averageLevel: number;
  suggestedLimit: number;
}

/** The result of the kept samples: their mean (halves up) and the suggested limit; 0 and 70 when none were kept. */
export function calibrationResult(samples: readonly number[]): CalibrationResult {
  if (samples.length === 0) return { averageLevel: 0, suggestedLimit: FALLBACK_LIMIT };
  let sum = 0;
  for (const v of samples) sum += v;
  return { averageLevel: roundHalfUp(sum / samples.length), suggestedLimit: suggestThreshold(samples) };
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

interface Listener {
  start(): void;
  release(): void;
}

interface ListenerEvents {
  setLevel(level: number): void;
  setSecondsLeft(seconds: number): void;
  finish(result: CalibrationResult): void;
  fail(): void;
}

/**
 * One listening run at a time on a capture of its own. `release` stops whatever is held — frame loop, timer,
 * tracks, context — and calls off a run still waiting for the microphone, which then closes what it gets.
 */
function createListener(events: ListenerEvents): Listener {
  let run = 0;
  let stream: MediaStream | null = null;
  let context: AudioContext | null = null;
  let frame = 0;
  let timer: ReturnType<typeof setInterval> | undefined;

  const release = () => {
    run++;
    if (frame) cancelAnimationFrame(frame);
    frame = 0;
    if (timer !== undefined) clearInterval(timer);
    timer = undefined;
    releaseCapture(stream, context);
    stream = null;
    context = null;
  };

  const start = async () => {
    release();
    const mine = run;
    let openedStream: MediaStream | null = null;
    let openedContext: AudioContext | null = null;
    let analyser: AnalyserNode;
    try {
      openedStream = await openCapture(sessionStore.getState().selectedMic);
      if (mine !== run) return releaseCapture(openedStream, null);
      openedContext = new AudioContext();
      if (openedContext.state === 'suspended') await openedContext.resume();
      if (mine !== run) return releaseCapture(openedStream, openedContext);
      analyser = createAnalyser(openedContext);
      openedContext.createMediaStreamSource(openedStream).connect(analyser);
    } catch {
      releaseCapture(openedStream, openedContext);
      if (mine === run) events.fail();
      return;
    }
    stream = openedStream;
    context = openedContext;
    const sampleRate = openedContext.sampleRate;
    const bytes = new Uint8Array(analyser.frequencyBinCount);
    const samples: number[] = [];
    // The meter's pace, so the limit it suggests fits the levels the meter will show.
    const cadence = new LevelCadence();
    const onFrame = () => {
      frame = requestAnimationFrame(onFrame);
      if (!cadence.take(now())) return;
      analyser.getByteFrequencyData(bytes);
      const level = computeLevel(bytes, sampleRate);
      events.setLevel(level);
      if (level > SAMPLE_FLOOR) samples.push(level);
    };
    frame = requestAnimationFrame(onFrame);
    // Started only now, so the ten seconds never include the wait for the microphone.
    let secondsLeft = LISTEN_SECONDS;
    timer = setInterval(() => {
      secondsLeft--;
      if (secondsLeft > 0) return events.setSecondsLeft(secondsLeft);
      release();
      events.finish(calibrationResult(samples));
    }, 1000);
  };

  return { start: () => void start(), release };
}

export function CalibrationWizard({ onComplete }: CalibrationWizardProps) {
  const { t, richText } = useText();
  const selectedMic = useSession((st) => st.selectedMic);
  const [step, setStep] = useState<WizardStep>('intro');
  const [secondsLeft, setSecondsLeft] = useState(LISTEN_SECONDS);
  const [liveLevel, setLiveLevel] = useState(0);
  const [result, setResult] = useState<CalibrationResult>({ averageLevel: 0, suggestedLimit: FALLBACK_LIMIT });
  const [micError, setMicError] = useState(false);

  const listener = useMemo(
    () =>
      createListener({
        setLevel: setLiveLevel,
        setSecondsLeft,
        finish(r) {
          setResult(r);
          setStep('result');
        },
        fail() {
          setMicError(true);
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
      setMicError(false);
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
            <MicSelector selectedId={selectedMic} onSelect={(id) => sessionStore.getState().setSelectedMic(id)} />
          </div>
          {micError && (
            <p class="error" role="alert">
              {t('app.micError')}
            </p>
          )}
          <div class={s.actions}>
            {primary(t('calibration.next'), () => {
              setMicError(false);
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
