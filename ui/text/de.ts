// German texts of the interface: the same keys as the English catalogue, informal "du" throughout.

import type { Catalogue } from './catalogue';

export const de: Catalogue = {
  app: {
    title: 'Murmelo',
    start: 'Starten',
    stop: 'Stoppen',
    pause: 'Pause',
    resume: 'Weiter',
    paused: 'PAUSIERT',
    miniMode: 'Mini-Modus',
    // A key and its action are never split over two lines.
    shortcuts: 'Leertaste:\u00a0Start/Stopp · P:\u00a0Pause · Esc:\u00a0Mini-Modus · R:\u00a0Zurücksetzen',
    warmupTitle: 'Stimme aufwärmen',
    warmupText: 'Nimm dir einen Moment, atme durch und entspanne deinen Hals, bevor du zu sprechen beginnst.',
    micError: 'Zugriff auf das Mikrofon verweigert. Bitte erlaube den Mikrofonzugriff.',
    micDisconnected: 'Das Mikrofon wurde getrennt, deshalb wurde die Sitzung beendet.',
    micNotFound: 'Das gewählte Mikrofon wurde nicht gefunden. Schließe es an oder wähle ein anderes.',
    micServerGone: 'Der Soundserver läuft nicht. Murmelo verbindet sich, sobald er wieder da ist.',
    micServerStopped:
      'Der Soundserver wurde beendet, deshalb wurde die Sitzung beendet. Murmelo verbindet sich wieder, sobald er zurück ist.',
    micNone: 'Kein Mikrofon gefunden. Schließe eines an und drücke dann Starten.',
    micFailed: 'Das Mikrofon konnte nicht geöffnet werden. Versuche es noch einmal oder wähle ein anderes.',
    micSilent: 'Vom Mikrofon kommt kein Ton.',
    micOpening: 'Mikrofon wird geöffnet …',
    badgeNoMic: 'KEIN MIKRO',
    badgeNoSound: 'KEIN TON',
    badgeOpening: 'ÖFFNET',
    autoStarted: 'Gestartet mit {{name}}',
    anotherApp: 'einer anderen App',
    expandTooltip: 'Zum Vergrößern klicken (Esc)',
    updateAvailable: 'Update v{{version}} verfügbar',
    updateNow: 'Installieren',
    updateDismiss: 'Ausblenden',
    updateRolledBack:
      'Update v{{version}} ließ sich nicht starten, daher wurde die vorherige Version wiederhergestellt.',
  },
  zones: {
    SILENT: 'STILL',
    QUIET: 'LEISE',
    GOOD: 'GUT',
    LOUD: 'LAUT',
    TOO_LOUD: 'ZU LAUT',
  },
  stats: {
    session: 'Sitzung',
    peak: 'Spitze',
    tooLoud: 'Zu laut',
    streak: 'Serie',
    bestStreak: 'Beste Serie',
    duration: 'Dauer',
  },
  threshold: {
    limit: 'Limit: {{value}}',
  },
  wave: {
    limit: 'LIMIT',
  },
  mic: {
    label: 'Mikro:',
    device: 'Mikrofon',
    systemDefault: 'Systemstandard ({{name}})',
    systemDefaultNone: 'Systemstandard (kein Mikrofon)',
    missing: 'Gewähltes Mikrofon (nicht gefunden)',
  },
  breathing: {
    inhale: 'Einatmen',
    exhale: 'Ausatmen',
    hint: 'Entspanne Hals und Schultern',
    cyclesLeft: 'Noch {{count}} Atemzug',
    cyclesLeft_other: 'Noch {{count}} Atemzüge',
    skip: 'Überspringen',
  },
  microRest: {
    title: 'Stimmpause',
    text: 'Nimm dir 30 Sekunden — entspanne deinen Hals, atme langsam',
    dismiss: 'Alles klar',
  },
  calibration: {
    welcomeTitle: 'Willkommen bei Murmelo',
    welcomeText:
      'Murmelo misst in Echtzeit, wie laut du sprichst, und hilft dir, deine Sprechlautstärke bewusst wahrzunehmen und zu steuern — gestützt auf Forschung aus Logopädie und Verhaltenswissenschaft.',
    featureCalibration: 'Persönliche Kalibrierung',
    featureCalibrationDesc:
      'wir hören deiner natürlichen Stimme zu und legen ein Limit fest, das zu dir passt, statt einer pauschalen Zahl',
    featureZones: 'Adaptive Zonen',
    featureZonesDesc:
      'fünf farbige Zonen (Still, Leise, Gut, Laut, Zu laut) richten sich nach deinem Limit, damit die Rückmeldung immer etwas aussagt',
    featureAlerts: 'Stufenweise Warnungen',
    featureAlertsDesc:
      'je länger du zu laut bist, desto deutlicher der optische Hinweis — so hast du Zeit, dich zu korrigieren, bevor er sich verstärkt',
    featureCooldown: 'Ruhephasen',
    featureCooldownDesc:
      'nach einer lauten Spitze pausieren die Warnungen 10 Sekunden lang, damit du dich sammeln kannst, ohne von Alarmen abzustumpfen',
    featureStreaks: 'Serien verfolgen',
    featureStreaksDesc:
      'Zeit am Stück in der Zone Gut wird mit Meilenstein-Klängen belohnt, die die Gewohnheit festigen',
    featureScoring: 'Punkte pro Sitzung',
    featureScoringDesc:
      'jede Sitzung erhält 0-100 Punkte, je nachdem, wie viel Zeit du im idealen Bereich verbringst, dazu einen Trend über mehrere Sitzungen',
    next: 'Weiter',
    skipSetup: 'Einrichtung überspringen',
    howTitle: 'So funktioniert die Kalibrierung',
    howText1:
      'Wir hören <strong>10 Sekunden</strong> lang über dein Mikrofon zu, während du in deiner normalen, angenehmen Lautstärke sprichst.',
    howText2:
      'Dein Limit wird auf das <strong>90. Perzentil</strong> deiner Messwerte gesetzt — den Pegel, den du ganz natürlich nur 10\u00a0% der Zeit überschritten hast. Dieser Ansatz (aus der Lärmbewertung nach ISO 9612) passt sich deiner eigenen Stimmdynamik an, statt mit einem festen Aufschlag zu arbeiten.',
    howInstruction:
      'Sprich so, wie du es sonst auch tust — unterhalte dich mit jemandem, lies etwas laut vor oder zähle laut. Ganz natürlich.',
    warmupTitle: 'Stimme aufwärmen',
    warmupText:
      'Bevor wir kalibrieren, machen wir eine kurze Atemübung. Zwerchfellatmung löst Spannung im Hals und schafft eine entspannte Ausgangslage für deine Stimme (Brennik 1997, Vostrand-Ely 2008).',
    setManually: 'Manuell festlegen',
    listeningTitle: 'Sprich ganz normal …',
    listeningHint:
      'Sprich so, wie du es sonst auch tust. Lies etwas laut vor oder zähle laut — wie es dir natürlich vorkommt.',
    completeTitle: 'Kalibrierung abgeschlossen',
    avgLevel: 'Dein Durchschnittspegel',
    suggestedLimit: 'Empfohlenes Limit',
    completeText:
      'Dein Limit liegt beim <strong>90. Perzentil</strong> deines natürlichen Sprechbereichs — du hast es nur 10\u00a0% der Zeit überschritten, es passt also zu deiner echten Stimmdynamik.',
    useSetting: 'Übernehmen',
    redo: 'Wiederholen',
  },
  summary: {
    title: 'Sitzungsübersicht',
    targetHit: 'Ziel erreicht! Du warst <strong>{{percent}}\u00a0%</strong> der Zeit in der Zone Gut.',
    targetMiss:
      'Ziel: mindestens 80\u00a0% der Zeit in der Zone Gut/Leise. Du hast <strong>{{percent}}\u00a0%</strong> erreicht.',
    goalText:
      'Du hast 3 Sitzungen in Folge 70+ Punkte erreicht! Bereit für eine Herausforderung? Senke dein Limit auf <strong>{{threshold}}</strong>.',
    acceptChallenge: 'Herausforderung annehmen',
    newSession: 'Neue Sitzung',
    done: 'Fertig',
    copyResults: 'Ergebnisse kopieren',
    copied: 'Kopiert!',
    vsLast: 'vs. letzte',
    adjustThreshold: 'Limit: {{value}} — zum Anpassen schieben',
    tipTooLoudHigh:
      'Du warst lange in der Zone ZU LAUT. Rück dein Mikrofon näher heran, dann kannst du leiser sprechen und wirst trotzdem gut verstanden.',
    tipFrequentSpikes:
      'Dein Durchschnittspegel ist in Ordnung, aber du hast oft laute Spitzen. Achte auf eine gleichmäßige Lautstärke — halte kurz inne und sammle dich, wenn du merkst, dass du lauter wirst.',
    tipMostlySilent:
      'Diese Sitzung war größtenteils still. Sprich am besten die ganze Zeit ganz natürlich, damit Murmelo dir eine aussagekräftige Rückmeldung geben kann.',
    tipShortStreaks:
      'Du bist oft in der Zone GUT, kannst sie aber nicht lange halten. Lockere deine Schultern und atme mit dem Zwerchfell, um einen gleichmäßigen Pegel zu halten.',
    tipGreatSession:
      'Hervorragende Kontrolle! Du hast die ganze Zeit eine gleichmäßige, gesunde Lautstärke gehalten. Bleib dran, dann geht es dir in Fleisch und Blut über.',
    tipDefault: 'Versuche, länger am Stück in der Zone GUT zu bleiben. Beständigkeit zählt mehr als Perfektion.',
    excellent: 'Hervorragend',
    great: 'Sehr gut',
    good: 'Gut',
    needsWork: 'Ausbaufähig',
    keepPracticing: 'Weiter üben',
  },
  sponsor: {
    recommended: 'Empfohlen',
    learnMore: 'Mehr erfahren',
    visit: 'Ansehen',
    dismiss: 'Ausblenden',
  },
  history: {
    title: 'Sitzungsverlauf',
    sessions: '{{count}} Sitzungen',
    improving: 'Wird besser',
    declining: 'Lässt nach',
    stable: 'Stabil',
    avg: 'Schnitt: {{value}}',
    showAll: 'Alle anzeigen',
    hide: 'Ausblenden',
    score: 'Punkte',
    duration: 'Dauer',
    bestStreak: 'Beste Serie',
    threshold: 'Limit',
  },
  timeline: {
    title: 'Minute für Minute',
    summary: 'Sitzungsverlauf, {{duration}}, überwiegend {{zone}}.',
    tooLoud: 'In {{count}} Minute zu laut.',
    tooLoud_other: 'In {{count}} Minuten zu laut.',
    neverTooLoud: 'Nie zu laut.',
    column: '{{from}}–{{to}}: {{zones}}',
    minutes: '{{value}} Min.',
    hours: '{{value}} Std.',
    open: 'Verlauf dieser Sitzung anzeigen',
  },
  export: {
    csv: 'CSV exportieren',
    tooltip: 'Sitzungsverlauf als CSV-Datei herunterladen',
  },
  privacy: {
    link: 'Datenschutz',
    title: 'Datenschutzerklärung',
    audioTitle: 'Audioverarbeitung',
    audioText:
      'Murmelo verarbeitet den Ton deines Mikrofons vollständig auf deinem Gerät. Die Audiodaten werden in Echtzeit von Murmelo selbst analysiert und niemals aufgezeichnet, gespeichert oder übertragen. Kein Ton verlässt deinen Computer.',
    dataTitle: 'Datenspeicherung',
    dataText:
      'Sitzungsergebnisse und Einstellungen werden lokal auf deinem Gerät gespeichert, im localStorage und im Konfigurationsordner des Betriebssystems. Diese Daten werden niemals auf einen Server hochgeladen. Du kannst sie jederzeit löschen, indem du die Browserdaten löschst oder die Konfigurationsdatei entfernst.',
    networkTitle: 'Netzwerkzugriff',
    networkText:
      'Murmelo verbindet sich nur mit dem Internet, um nach App-Updates zu suchen und die Liste der Produktempfehlungen zu laden. Es werden keine Telemetrie-, Analyse- oder Nutzungsdaten erhoben oder übertragen.',
    sponsorsTitle: 'Sponsoren & Affiliate-Links',
    sponsorsText:
      'Murmelo zeigt Produktempfehlungen von Marken rund um Stimmgesundheit und Audiotechnik. Manche Links können Affiliate-Tracking-Parameter enthalten. Ein Klick auf eine Empfehlung öffnet den Link in deinem Standardbrowser. Es werden keine persönlichen Daten an Sponsoren weitergegeben — nur anonyme Klickzahlen werden lokal auf deinem Gerät für unsere eigene Auswertung gespeichert.',
    rightsTitle: 'Deine Rechte',
    rightsText:
      'Du hast die volle Kontrolle über deine Daten. Die gesamte Verarbeitung findet lokal statt. Du kannst deinen Sitzungsverlauf und deine Einstellungen jederzeit löschen. Wir erheben, teilen oder verkaufen keinerlei persönliche Informationen.',
    close: 'Schließen',
  },
  settings: {
    link: 'Einstellungen',
    title: 'Einstellungen',
    soundTitle: 'Tonsignale',
    soundDesc:
      'Optionale Töne, wenn du dein Lautstärkelimit überschreitest: ein sanfter Hinweis, wenn du zu laut wirst, und ein freundlicher Klang, wenn du wieder im Rahmen bist.',
    soundAlerts: 'Tonsignale',
    miniTitle: 'Mini-Leiste',
    miniPosition: 'Position der Leiste',
    topRight: 'Oben rechts',
    topLeft: 'Oben links',
    aboutTitle: 'Über Murmelo',
    version: 'Version',
    shortcutsWayland:
      'Globale Tastenkürzel sind in dieser Sitzung nicht verfügbar: Dieser Wayland-Desktop bietet kein Portal für globale Tastenkürzel, und Wayland lässt eine App nicht auf Tasten hören, während ein anderes Fenster im Vordergrund ist.',
    shortcutsXwayland:
      'Globale Tastenkürzel sind in dieser Sitzung nicht verfügbar: Dieser Wayland-Desktop bietet kein Portal für globale Tastenkürzel und gibt Tasten nur an Murmelo weiter, solange sein Fenster im Vordergrund ist.',
    shortcutsNoX11:
      'Globale Tastenkürzel sind in dieser Sitzung nicht verfügbar: Sie brauchen einen X11-Desktop, und Murmelo konnte keinen erreichen.',
    shortcutsPortalRefused:
      'Globale Tastenkürzel sind in dieser Sitzung nicht verfügbar: Der Desktop hat sie abgelehnt.',
    shortcutsPortalCancelled:
      'Globale Tastenkürzel sind in dieser Sitzung nicht verfügbar: Sie wurden im Dialog des Desktops nicht bestätigt. Starte Murmelo neu, um erneut gefragt zu werden.',
    shortcutsPortalClosed:
      'Globale Tastenkürzel sind in dieser Sitzung nicht verfügbar: Der Desktop hat sie beendet. Starte Murmelo neu, um sie wiederzubekommen.',
    shortcutsTitle: 'Globale Tastenkürzel',
    shortcutToggle: 'Sitzung starten oder beenden',
    shortcutMini: 'Mini-Modus umschalten',
    shortcutUnset: 'Nicht belegt',
    shortcutsChange: 'Ändern…',
    shortcutsChangeError: 'Der Desktop konnte seine Tastenkürzel-Einstellungen nicht öffnen.',
    startupTitle: 'Autostart',
    startAtLogin: 'Murmelo bei der Anmeldung starten',
    startAtLoginDesc: 'Nach der Anmeldung wartet Murmelo in der Systemleiste, bis du es öffnest.',
    startAtLoginError: 'Der Autostart konnte nicht geändert werden.',
    autoSessionTitle: 'Automatische Sitzungen',
    autoSession: 'Sitzung starten, wenn eine andere App das Mikrofon nutzt',
    autoSessionDesc:
      'Murmelo sieht, welche Apps ein Mikrofon öffnen (ein Anruf, ein Voice-Chat, ein Stream), und misst, solange sie es tun, bis zehn Sekunden nachdem die letzte aufhört. Es sieht nur, dass eine App aufnimmt, nie was: Nichts wird aufgezeichnet.',
    autoSessionUnavailable: 'Hier nicht verfügbar: Der Soundserver verrät nicht, welche Apps das Mikrofon nutzen.',
    language: 'Sprache',
    languageSystem: 'System',
  },
  tray: {
    tooltip: '{{zone}} · {{time}} · Limit {{limit}}',
    pausedTooltip: 'PAUSIERT · {{time}} · Limit {{limit}}',
  },
  host: {
    open: 'Öffnen',
    quit: 'Beenden',
    windowStopped: 'Das Fenster von {{name}} ist zweimal kurz hintereinander abgestürzt.',
    reload: 'Neu laden',
  },
};
