// French texts of the interface: the same keys as the English catalogue, informal "tu" throughout, with
// the no-break space French typography puts before ":", "!", "?" and "%".

import type { Catalogue } from './catalogue';

export const fr: Catalogue = {
  app: {
    title: 'Murmelo',
    start: 'Démarrer',
    stop: 'Arrêter',
    pause: 'Pause',
    resume: 'Reprendre',
    paused: 'EN PAUSE',
    miniMode: 'Mode mini',
    // A key and its action are never split over two lines.
    shortcuts:
      'Espace\u00a0:\u00a0Démarrer/Arrêter · P\u00a0:\u00a0Pause · Échap\u00a0:\u00a0Mode\u00a0mini · R\u00a0:\u00a0Réinitialiser',
    warmupTitle: 'Échauffement vocal',
    warmupText: 'Prends un moment pour respirer et détendre ta gorge avant de commencer à parler.',
    micError: 'Accès au micro refusé. Autorise l’accès au micro, s’il te plaît.',
    micDisconnected: 'Le micro a été débranché, la session est donc terminée.',
    micNotFound: 'Le micro choisi est introuvable. Branchez-le ou choisissez-en un autre.',
    micServerGone: 'Le serveur de son ne tourne pas. Murmelo s’y connectera dès qu’il sera de retour.',
    micServerStopped:
      'Le serveur de son s’est arrêté, la session est donc terminée. Murmelo se reconnectera dès qu’il sera de retour.',
    micNone: 'Aucun micro trouvé. Branches-en un, puis appuie sur Démarrer.',
    micFailed: 'Impossible d’ouvrir le micro. Réessaie ou choisis-en un autre.',
    micSilent: 'Aucun son n’arrive du micro.',
    micOpening: 'Ouverture du micro…',
    badgeNoMic: 'PAS DE MICRO',
    badgeNoSound: 'PAS DE SON',
    badgeOpening: 'OUVERTURE',
    autoStarted: 'Démarrée avec {{name}}',
    anotherApp: 'une autre app',
    expandTooltip: 'Clique pour agrandir (Échap)',
    updateAvailable: 'Mise à jour v{{version}} disponible',
    updateNow: 'Installer',
    updateDismiss: 'Ignorer',
    updateRolledBack: 'La mise à jour v{{version}} n’a pas démarré, la version précédente a donc été rétablie.',
  },
  zones: {
    SILENT: 'SILENCE',
    QUIET: 'FAIBLE',
    GOOD: 'BIEN',
    LOUD: 'FORT',
    TOO_LOUD: 'TROP FORT',
  },
  stats: {
    session: 'Session',
    peak: 'Pic',
    tooLoud: 'Trop fort',
    streak: 'Série',
    bestStreak: 'Meilleure série',
    duration: 'Durée',
  },
  threshold: {
    limit: 'Limite\u00a0: {{value}}',
  },
  wave: {
    limit: 'LIMITE',
  },
  mic: {
    label: 'Micro\u00a0:',
    device: 'Microphone',
    systemDefault: 'Par défaut du système ({{name}})',
    systemDefaultNone: 'Par défaut du système (aucun micro)',
    missing: 'Micro choisi (introuvable)',
  },
  breathing: {
    inhale: 'Inspire',
    exhale: 'Expire',
    hint: 'Détends ta gorge et tes épaules',
    cyclesLeft: '{{count}} respiration restante',
    cyclesLeft_other: '{{count}} respirations restantes',
    skip: 'Passer',
  },
  microRest: {
    title: 'Pause vocale',
    text: 'Prends 30 secondes — détends ta gorge, respire lentement',
    dismiss: 'Compris',
  },
  calibration: {
    welcomeTitle: 'Bienvenue dans Murmelo',
    welcomeText:
      'Murmelo mesure en temps réel le volume de ta voix pour t’aider à prendre conscience de ton volume quand tu parles et à le maîtriser — une approche fondée sur la recherche en orthophonie et en sciences du comportement.',
    featureCalibration: 'Calibrage personnalisé',
    featureCalibrationDesc:
      'nous écoutons ta voix naturelle pour fixer une limite faite pour toi, pas un chiffre générique',
    featureZones: 'Zones adaptatives',
    featureZonesDesc:
      'cinq zones de couleur (Silence, Faible, Bien, Fort, Trop fort) s’ajustent à ton seuil pour que le retour ait toujours du sens',
    featureAlerts: 'Alertes progressives',
    featureAlertsDesc:
      'plus tu restes trop fort longtemps, plus le signal visuel s’intensifie — tu as le temps de te corriger avant qu’il ne monte',
    featureCooldown: 'Temps de répit',
    featureCooldownDesc:
      'après un pic sonore, les alertes se mettent en pause 10 secondes pour que tu puisses te reprendre sans te lasser des alarmes',
    featureStreaks: 'Suivi des séries',
    featureStreaksDesc:
      'le temps passé sans interruption dans la zone Bien est récompensé par des sons de palier, qui ancrent l’habitude',
    featureScoring: 'Score de session',
    featureScoringDesc:
      'chaque session reçoit un score de 0 à 100 selon le temps passé dans la plage idéale, avec un suivi de la tendance d’une session à l’autre',
    next: 'Suivant',
    skipSetup: 'Passer la configuration',
    howTitle: 'Comment fonctionne le calibrage',
    howText1:
      'Nous écoutons ton micro pendant <strong>10 secondes</strong> tandis que tu parles à ton volume habituel, sans forcer.',
    howText2:
      'Ton seuil est fixé au <strong>90e centile</strong> de tes mesures — le niveau que tu n’as naturellement dépassé que 10\u00a0% du temps. Cette méthode (issue de l’évaluation du bruit selon ISO 9612) s’adapte à la dynamique propre de ta voix au lieu d’utiliser une marge fixe.',
    howInstruction:
      'Parle comme tu le fais d’habitude — discute avec quelqu’un, lis un texte à voix haute ou compte à voix haute. Tout naturellement.',
    warmupTitle: 'Échauffement vocal',
    warmupText:
      'Avant le calibrage, faisons un court exercice de respiration. La respiration diaphragmatique réduit les tensions de la gorge et donne à ta voix une base détendue (Brennik 1997, Vostrand-Ely 2008).',
    setManually: 'Régler à la main',
    listeningTitle: 'Parle normalement…',
    listeningHint: 'Parle comme d’habitude. Lis un texte ou compte à voix haute — ce qui te semble le plus naturel.',
    completeTitle: 'Calibrage terminé',
    avgLevel: 'Ton niveau moyen',
    suggestedLimit: 'Limite suggérée',
    completeText:
      'Ta limite est fixée au <strong>90e centile</strong> de ta plage naturelle de parole — tu ne l’as dépassée que 10\u00a0% du temps, elle correspond donc à la dynamique réelle de ta voix.',
    useSetting: 'Utiliser ce réglage',
    redo: 'Recommencer',
  },
  summary: {
    title: 'Résumé de la session',
    targetHit: 'Objectif atteint\u00a0! Tu as passé <strong>{{percent}}\u00a0%</strong> du temps dans la zone Bien.',
    targetMiss:
      'Objectif\u00a0: rester dans la zone Bien/Faible au moins 80\u00a0% du temps. Tu as atteint <strong>{{percent}}\u00a0%</strong>.',
    goalText:
      'Tu as obtenu 70+ sur 3 sessions d’affilée\u00a0! Envie d’un défi\u00a0? Baisse ta limite à <strong>{{threshold}}</strong>.',
    acceptChallenge: 'Relever le défi',
    newSession: 'Nouvelle session',
    done: 'Terminé',
    copyResults: 'Copier les résultats',
    copied: 'Copié\u00a0!',
    vsLast: 'vs précédente',
    adjustThreshold: 'Limite\u00a0: {{value}} — fais glisser pour ajuster',
    tipTooLoudHigh:
      'Tu as passé beaucoup de temps dans la zone TROP FORT. Essaie de rapprocher ton micro\u00a0: tu pourras parler plus doucement tout en restant bien audible.',
    tipFrequentSpikes:
      'Ton niveau moyen est correct, mais tu as souvent des pics sonores. Concentre-toi sur un volume régulier — fais une pause et reprends-toi quand tu sens l’intensité monter.',
    tipMostlySilent:
      'Cette session a été surtout silencieuse. Pour de meilleurs résultats, parle naturellement tout du long afin que Murmelo puisse te donner un retour utile.',
    tipShortStreaks:
      'Tu es souvent dans la zone BIEN, mais tu n’arrives pas à y rester longtemps. Essaie de détendre tes épaules et de respirer avec le diaphragme pour garder un niveau stable.',
    tipGreatSession:
      'Excellente maîtrise\u00a0! Tu as gardé un volume régulier et sain tout du long. Garde cette habitude, elle deviendra une seconde nature.',
    tipDefault:
      'Essaie de rester plus longtemps d’affilée dans la zone BIEN. La régularité compte plus que la perfection.',
    excellent: 'Excellent',
    great: 'Très bien',
    good: 'Bien',
    needsWork: 'À améliorer',
    keepPracticing: 'Continue de t’entraîner',
  },
  sponsor: {
    recommended: 'Recommandé',
    learnMore: 'En savoir plus',
    visit: 'Visiter',
    dismiss: 'Ignorer',
  },
  history: {
    title: 'Historique des sessions',
    sessions: '{{count}} sessions',
    improving: 'En progrès',
    declining: 'En baisse',
    stable: 'Stable',
    avg: 'Moy.\u00a0: {{value}}',
    showAll: 'Tout afficher',
    hide: 'Masquer',
    score: 'Score',
    duration: 'Durée',
    bestStreak: 'Record',
    threshold: 'Limite',
  },
  timeline: {
    title: 'Minute par minute',
    summary: 'Déroulé de la session, {{duration}}, surtout {{zone}}.',
    tooLoud: 'Trop fort pendant {{count}} minute.',
    tooLoud_other: 'Trop fort pendant {{count}} minutes.',
    neverTooLoud: 'Jamais trop fort.',
    column: '{{from}}–{{to}}\u00a0: {{zones}}',
    minutes: '{{value}} min',
    hours: '{{value}} h',
    open: 'Voir le déroulé de cette session',
  },
  export: {
    csv: 'Exporter en CSV',
    tooltip: 'Télécharger l’historique des sessions en fichier CSV',
  },
  privacy: {
    link: 'Confidentialité',
    title: 'Politique de confidentialité',
    audioTitle: 'Traitement audio',
    audioText:
      'Murmelo traite l’audio de ton micro entièrement sur ton appareil. Les données audio sont analysées en temps réel par Murmelo lui-même et ne sont jamais enregistrées, stockées ni transmises. Aucun son ne quitte ton ordinateur.',
    dataTitle: 'Stockage des données',
    dataText:
      'Les scores de session et les réglages sont stockés localement sur ton appareil, dans le localStorage et le dossier de configuration du système. Ces données ne sont jamais envoyées à un serveur. Tu peux les effacer à tout moment en effaçant les données du navigateur ou en supprimant le fichier de configuration.',
    networkTitle: 'Accès réseau',
    networkText:
      'Murmelo ne se connecte à Internet que pour rechercher des mises à jour de l’application et charger la liste des recommandations de produits. Aucune télémétrie, aucune mesure d’audience ni aucune donnée d’utilisation n’est collectée ou transmise.',
    sponsorsTitle: 'Sponsors et liens affiliés',
    sponsorsText:
      'Murmelo affiche des recommandations de produits de marques liées à la santé vocale et au matériel audio. Certains liens peuvent contenir des paramètres de suivi d’affiliation. Cliquer sur une recommandation ouvre le lien dans ton navigateur par défaut. Aucune donnée personnelle n’est partagée avec les sponsors — seuls des nombres de clics anonymes sont enregistrés localement sur ton appareil, pour nos propres statistiques.',
    rightsTitle: 'Tes droits',
    rightsText:
      'Tu gardes le contrôle total de tes données. Tout le traitement est local. Tu peux supprimer ton historique de sessions et tes réglages à tout moment. Nous ne collectons, ne partageons ni ne vendons aucune information personnelle.',
    close: 'Fermer',
  },
  settings: {
    link: 'Réglages',
    title: 'Réglages',
    soundTitle: 'Alertes sonores',
    soundDesc:
      'Des signaux sonores facultatifs quand tu dépasses ta limite de volume\u00a0: un léger rappel quand tu parles trop fort, et un carillon positif quand tu redescends.',
    soundAlerts: 'Alertes sonores',
    miniTitle: 'Barre mini',
    miniPosition: 'Position de la barre',
    topRight: 'En haut à droite',
    topLeft: 'En haut à gauche',
    aboutTitle: 'À propos',
    version: 'Version',
    shortcutsWayland:
      'Les raccourcis globaux ne sont pas disponibles dans cette session\u00a0: ce bureau Wayland n’offre pas de portail de raccourcis globaux, et Wayland ne permet pas à une application d’écouter le clavier quand une autre fenêtre est au premier plan.',
    shortcutsXwayland:
      'Les raccourcis globaux ne sont pas disponibles dans cette session\u00a0: ce bureau Wayland n’offre pas de portail de raccourcis globaux et ne transmet les touches à Murmelo que lorsque sa fenêtre est au premier plan.',
    shortcutsNoX11:
      'Les raccourcis globaux ne sont pas disponibles dans cette session\u00a0: ils ont besoin d’un bureau X11, et Murmelo n’a pu en joindre aucun.',
    shortcutsPortalRefused:
      'Les raccourcis globaux ne sont pas disponibles dans cette session\u00a0: le bureau les a refusés.',
    shortcutsPortalCancelled:
      'Les raccourcis globaux ne sont pas disponibles dans cette session\u00a0: ils n’ont pas été confirmés dans la fenêtre du bureau. Relancez Murmelo pour que la question soit reposée.',
    shortcutsPortalClosed:
      'Les raccourcis globaux ne sont pas disponibles dans cette session\u00a0: le bureau y a mis fin. Relancez Murmelo pour les retrouver.',
    shortcutsTitle: 'Raccourcis globaux',
    shortcutToggle: 'Démarrer ou arrêter une session',
    shortcutMini: 'Basculer le mode mini',
    shortcutUnset: 'Non défini',
    shortcutsChange: 'Modifier…',
    shortcutsChangeError: 'Le bureau n’a pas pu ouvrir ses réglages de raccourcis.',
    startupTitle: 'Démarrage',
    startAtLogin: 'Lancer Murmelo à l’ouverture de session',
    startAtLoginDesc:
      'Lancé à l’ouverture de session, Murmelo attend dans la zone de notification jusqu’à ce que tu l’ouvres.',
    startAtLoginError: 'Impossible de modifier le lancement à l’ouverture de session.',
    autoSessionTitle: 'Sessions automatiques',
    autoSession: 'Démarrer une session quand une autre app utilise le micro',
    autoSessionDesc:
      'Murmelo repère les apps qui ouvrent un micro (un appel, un chat vocal, un stream) et mesure tant qu’elles l’utilisent, jusqu’à dix secondes après l’arrêt de la dernière. Il voit seulement qu’une app enregistre, jamais quoi : rien n’est enregistré.',
    autoSessionUnavailable: 'Indisponible ici : le serveur de son ne dit pas quelles apps utilisent le micro.',
    language: 'Langue',
    languageSystem: 'Système',
  },
  tray: {
    tooltip: '{{zone}} · {{time}} · limite {{limit}}',
    pausedTooltip: 'EN PAUSE · {{time}} · limite {{limit}}',
  },
  host: {
    open: 'Ouvrir',
    quit: 'Quitter',
    windowStopped: 'La fenêtre de {{name}} a cessé de fonctionner deux fois en peu de temps.',
    reload: 'Recharger',
  },
};
