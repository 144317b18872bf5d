// English texts of the interface, keyed by group and key; every other catalogue mirrors its keys.

export const en = {
  app: {
    title: 'Murmelo',
    start: 'Start',
    stop: 'Stop',
    pause: 'Pause',
    resume: 'Resume',
    paused: 'PAUSED',
    miniMode: 'Mini Mode',
    shortcuts: 'Space: Start/Stop · P: Pause · Esc: Mini Mode · R: Reset',
    warmupTitle: 'Vocal Warm-Up',
    warmupText: 'Take a moment to breathe and relax your throat before you start speaking.',
    micError: 'Microphone access denied. Please allow mic permissions.',
    micDisconnected: 'The microphone was disconnected, so the session has ended.',
    micNotFound: 'The chosen microphone was not found. Plug it in or choose another one.',
    micServerGone: 'The sound server is not running. Murmelo will connect to it as soon as it is back.',
    micServerStopped:
      'The sound server stopped, so the session has ended. Murmelo will connect again as soon as it is back.',
    micNone: 'No microphone was found. Plug one in, then press Start.',
    micFailed: 'The microphone could not be opened. Try again, or choose another one.',
    micSilent: 'No sound is coming from the microphone.',
    micOpening: 'Opening the microphone…',
    badgeNoMic: 'NO MIC',
    badgeNoSound: 'NO SOUND',
    badgeOpening: 'OPENING',
    autoStarted: 'Started with {{name}}',
    anotherApp: 'another app',
    expandTooltip: 'Click to expand (Esc)',
    updateAvailable: 'Update v{{version}} available',
    updateNow: 'Update',
    updateDismiss: 'Dismiss',
    updateRolledBack: 'Update v{{version}} did not start, so the previous version was put back.',
  },
  zones: {
    SILENT: 'SILENT',
    QUIET: 'QUIET',
    GOOD: 'GOOD',
    LOUD: 'LOUD',
    TOO_LOUD: 'TOO LOUD',
  },
  stats: {
    session: 'Session',
    peak: 'Peak',
    tooLoud: 'Too Loud',
    streak: 'Streak',
    bestStreak: 'Best Streak',
    duration: 'Duration',
  },
  threshold: {
    limit: 'Limit: {{value}}',
  },
  wave: {
    limit: 'LIMIT',
  },
  mic: {
    label: 'Mic:',
    device: 'Microphone',
    systemDefault: 'System default ({{name}})',
    systemDefaultNone: 'System default (no microphone)',
    missing: 'Chosen microphone (not found)',
  },
  breathing: {
    inhale: 'Breathe in',
    exhale: 'Breathe out',
    hint: 'Relax your throat and shoulders',
    cyclesLeft: '{{count}} breath left',
    cyclesLeft_other: '{{count}} breaths left',
    skip: 'Skip',
  },
  microRest: {
    title: 'Vocal Rest',
    text: 'Take 30 seconds — relax your throat, breathe slowly',
    dismiss: 'Got it',
  },
  calibration: {
    welcomeTitle: 'Welcome to Murmelo',
    welcomeText:
      'Murmelo is a real-time voice loudness monitor that helps you build awareness and control over your speaking volume — backed by speech therapy and behavioral science research.',
    featureCalibration: 'Personal calibration',
    featureCalibrationDesc: 'we sample your natural voice to set a limit tailored to you, not a generic number',
    featureZones: 'Adaptive zones',
    featureZonesDesc:
      'five color-coded zones (Silent, Quiet, Good, Loud, Too Loud) scale to your threshold so feedback is always meaningful',
    featureAlerts: 'Escalating alerts',
    featureAlertsDesc:
      'the longer you stay too loud, the stronger the visual cue — giving you time to self-correct before it intensifies',
    featureCooldown: 'Cooldown periods',
    featureCooldownDesc: 'after a loud spike, alerts pause for 10 seconds so you can reset without alarm fatigue',
    featureStreaks: 'Streak tracking',
    featureStreaksDesc: 'consecutive time in the Good zone is rewarded with milestone sounds, reinforcing the habit',
    featureScoring: 'Session scoring',
    featureScoringDesc:
      'each session gets a 0-100 score based on how much time you spend in the ideal range, with trend tracking across sessions',
    next: 'Next',
    skipSetup: 'Skip Setup',
    howTitle: 'How Calibration Works',
    howText1:
      "We'll listen to your microphone for <strong>10 seconds</strong> while you speak at your normal, comfortable volume.",
    howText2:
      'Your threshold is set at the <strong>90th percentile</strong> of your samples — the level you naturally exceeded only 10% of the time. This approach (from ISO 9612 noise assessment) adapts to your individual voice dynamics rather than using a fixed offset.',
    howInstruction:
      'Speak as you normally would — chat with someone, read something aloud, or count out loud. Just be natural.',
    warmupTitle: 'Vocal Warm-Up',
    warmupText:
      "Before we calibrate, let's do a quick breathing exercise. Diaphragmatic breathing reduces throat tension and sets a relaxed baseline for your voice (Brennik 1997, Vostrand-Ely 2008).",
    setManually: 'Set Manually',
    listeningTitle: 'Speak Normally...',
    listeningHint: 'Talk as you normally would. Read something aloud, or count out loud — whatever feels natural.',
    completeTitle: 'Calibration Complete',
    avgLevel: 'Your Average Level',
    suggestedLimit: 'Suggested Limit',
    completeText:
      'Your limit is set at the <strong>90th percentile</strong> of your natural speaking range — you only exceeded it 10% of the time, so it matches your real voice dynamics.',
    useSetting: 'Use This Setting',
    redo: 'Redo',
  },
  summary: {
    title: 'Session Summary',
    targetHit: 'Target hit! You stayed in the Good zone <strong>{{percent}}%</strong> of the time.',
    targetMiss: 'Goal: stay in Good/Quiet zone 80%+ of the time. You reached <strong>{{percent}}%</strong>.',
    goalText:
      "You've scored 70+ for 3 sessions in a row! Ready for a challenge? Lower your limit to <strong>{{threshold}}</strong>.",
    acceptChallenge: 'Accept Challenge',
    newSession: 'New Session',
    done: 'Done',
    copyResults: 'Copy Results',
    copied: 'Copied!',
    vsLast: 'vs last',
    adjustThreshold: 'Limit: {{value}} — slide to adjust',
    tipTooLoudHigh:
      'You spent a lot of time in the TOO LOUD zone. Try pulling your mic closer so you can speak more softly and still be heard clearly.',
    tipFrequentSpikes:
      'Your average level is fine but you have frequent loud spikes. Focus on keeping an even volume — pause and reset when you feel intensity rising.',
    tipMostlySilent:
      'Most of this session was silent. For best results, talk naturally throughout so Murmelo can give you meaningful feedback.',
    tipShortStreaks:
      "You're in the GOOD zone often but can't hold it long. Try relaxing your shoulders and breathing from your diaphragm to sustain a steady level.",
    tipGreatSession:
      'Excellent control! You maintained a consistent, healthy volume throughout. Keep up this habit and it will become second nature.',
    tipDefault: 'Focus on staying in the GOOD zone for longer stretches. Consistency matters more than perfection.',
    excellent: 'Excellent',
    great: 'Great',
    good: 'Good',
    needsWork: 'Needs Work',
    keepPracticing: 'Keep Practicing',
  },
  sponsor: {
    recommended: 'Recommended',
    learnMore: 'Learn More',
    visit: 'Visit',
    dismiss: 'Dismiss',
  },
  history: {
    title: 'Session History',
    sessions: '{{count}} sessions',
    improving: 'Improving',
    declining: 'Declining',
    stable: 'Stable',
    avg: 'Avg: {{value}}',
    showAll: 'Show All',
    hide: 'Hide',
    score: 'Score',
    duration: 'Duration',
    bestStreak: 'Best Streak',
    threshold: 'Limit',
  },
  timeline: {
    title: 'Minute by Minute',
    summary: 'Session timeline, {{duration}}, mostly {{zone}}.',
    tooLoud: 'Too loud in {{count}} minute.',
    tooLoud_other: 'Too loud in {{count}} minutes.',
    neverTooLoud: 'Never too loud.',
    column: '{{from}}–{{to}}: {{zones}}',
    minutes: '{{value}} min',
    hours: '{{value}} h',
    open: "Show this session's timeline",
  },
  export: {
    csv: 'Export CSV',
    tooltip: 'Download session history as CSV file',
  },
  privacy: {
    link: 'Privacy',
    title: 'Privacy Policy',
    audioTitle: 'Audio Processing',
    audioText:
      'Murmelo processes your microphone audio entirely on your device. Audio data is analyzed in real-time by Murmelo itself and is never recorded, stored, or transmitted. No audio leaves your computer.',
    dataTitle: 'Data Storage',
    dataText:
      'Session scores and settings are stored locally on your device using localStorage and the OS config directory. This data is never uploaded to any server. You can clear it at any time by clearing browser data or deleting the config file.',
    networkTitle: 'Network Access',
    networkText:
      'Murmelo only connects to the internet to check for app updates and to load the list of product recommendations. No telemetry, analytics, or usage data is collected or transmitted.',
    sponsorsTitle: 'Sponsors & Affiliate Links',
    sponsorsText:
      'Murmelo shows product recommendations from brands relevant to voice health and audio gear. Some links may include affiliate tracking parameters. Clicking a recommendation opens the link in your default browser. No personal data is shared with sponsors — only anonymous click counts are stored locally on your device for our own reporting.',
    rightsTitle: 'Your Rights',
    rightsText:
      'You have full control over your data. All processing is local. You can delete your session history and settings at any time. We do not collect, share, or sell any personal information.',
    close: 'Close',
  },
  settings: {
    link: 'Settings',
    title: 'Settings',
    soundTitle: 'Sound Alerts',
    soundDesc:
      'Optional audio cues when you cross your volume limit. A gentle nudge when you get too loud, and a positive chime when you recover.',
    soundAlerts: 'Sound alerts',
    miniTitle: 'Mini Overlay',
    miniPosition: 'Bar position',
    topRight: 'Top Right',
    topLeft: 'Top Left',
    aboutTitle: 'About',
    version: 'Version',
    shortcutsWayland:
      'Global shortcuts are unavailable in this session: this Wayland desktop offers no global-shortcuts portal, and Wayland does not let an app listen for keys while another window is in front.',
    shortcutsXwayland:
      'Global shortcuts are unavailable in this session: this Wayland desktop offers no global-shortcuts portal, and it passes keys to Murmelo only while its window is in front.',
    shortcutsNoX11:
      'Global shortcuts are unavailable in this session: they need an X11 desktop, and Murmelo could not reach one.',
    shortcutsPortalRefused: 'Global shortcuts are unavailable in this session: the desktop refused them.',
    shortcutsPortalCancelled:
      'Global shortcuts are unavailable in this session: they were not confirmed in the desktop’s dialog. Start Murmelo again to be asked again.',
    shortcutsPortalClosed:
      'Global shortcuts are unavailable in this session: the desktop ended them. Start Murmelo again to take them back.',
    shortcutsTitle: 'Global Shortcuts',
    shortcutToggle: 'Start or stop a session',
    shortcutMini: 'Switch mini mode',
    shortcutUnset: 'Not set',
    shortcutsChange: 'Change…',
    shortcutsChangeError: 'The desktop could not open its shortcut settings.',
    startupTitle: 'Startup',
    startAtLogin: 'Start Murmelo when I log in',
    startAtLoginDesc: 'Started at login, Murmelo waits in the tray until you open it.',
    startAtLoginError: 'The login start could not be changed.',
    autoSessionTitle: 'Automatic sessions',
    autoSession: 'Start a session when another app uses the microphone',
    autoSessionDesc:
      'Murmelo watches which apps open a microphone (a call, a voice chat, a stream) and meters while they do, until ten seconds after the last one stops. It sees only that an app records, never what: nothing is recorded.',
    autoSessionUnavailable: 'Not available here: the sound server does not tell which apps use the microphone.',
    language: 'Language',
    languageSystem: 'System',
  },
  tray: {
    tooltip: '{{zone}} · {{time}} · limit {{limit}}',
    pausedTooltip: 'PAUSED · {{time}} · limit {{limit}}',
  },
  // Texts the host shows itself: the tray menu's items (its "Mini Mode" is app.miniMode) and its messages.
  host: {
    open: 'Open',
    quit: 'Quit',
    windowStopped: "{{name}}'s window stopped working twice in a short time.",
    reload: 'Reload',
  },
} as const;
