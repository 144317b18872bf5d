// Spanish texts of the interface: the same keys as the English catalogue, informal "tú" throughout.

import type { Catalogue } from './catalogue';

export const es: Catalogue = {
  app: {
    title: 'Murmelo',
    start: 'Iniciar',
    stop: 'Detener',
    pause: 'Pausar',
    resume: 'Reanudar',
    paused: 'PAUSADO',
    miniMode: 'Modo Mini',
    shortcuts: 'Espacio: Iniciar/Detener · P: Pausar · Esc: Modo Mini · R: Reiniciar',
    warmupTitle: 'Calentamiento Vocal',
    warmupText: 'Tómate un momento para respirar y relajar la garganta antes de empezar a hablar.',
    micError: 'Acceso al micrófono denegado. Por favor, permite los permisos del micrófono.',
    micDisconnected: 'El micrófono se desconectó, así que la sesión ha terminado.',
    micNotFound: 'No se encontró el micrófono elegido. Conéctalo o elige otro.',
    micServerGone: 'El servidor de sonido no está en marcha. Murmelo se conectará en cuanto vuelva.',
    micServerStopped:
      'El servidor de sonido se detuvo, así que la sesión ha terminado. Murmelo se conectará de nuevo en cuanto vuelva.',
    micNone: 'No se encontró ningún micrófono. Conecta uno y pulsa Iniciar.',
    micFailed: 'No se pudo abrir el micrófono. Inténtalo de nuevo o elige otro.',
    micSilent: 'No llega sonido del micrófono.',
    micOpening: 'Abriendo el micrófono…',
    badgeNoMic: 'SIN MIC',
    badgeNoSound: 'SIN SONIDO',
    badgeOpening: 'ABRIENDO',
    autoStarted: 'Iniciada con {{name}}',
    anotherApp: 'otra app',
    expandTooltip: 'Haz clic para ampliar (Esc)',
    updateAvailable: 'Actualización v{{version}} disponible',
    updateNow: 'Actualizar',
    updateDismiss: 'Descartar',
    updateRolledBack: 'La actualización v{{version}} no se inició, así que se restauró la versión anterior.',
  },
  zones: {
    SILENT: 'SILENCIO',
    QUIET: 'BAJO',
    GOOD: 'BIEN',
    LOUD: 'ALTO',
    TOO_LOUD: 'MUY ALTO',
  },
  stats: {
    session: 'Sesión',
    peak: 'Pico',
    tooLoud: 'Muy Alto',
    streak: 'Racha',
    bestStreak: 'Mejor Racha',
    duration: 'Duración',
  },
  threshold: {
    limit: 'Límite: {{value}}',
  },
  wave: {
    limit: 'LÍMITE',
  },
  mic: {
    label: 'Micro:',
    device: 'Micrófono',
    systemDefault: 'Predeterminado del sistema ({{name}})',
    systemDefaultNone: 'Predeterminado del sistema (sin micrófono)',
    missing: 'Micrófono elegido (no encontrado)',
  },
  breathing: {
    inhale: 'Inhala',
    exhale: 'Exhala',
    hint: 'Relaja la garganta y los hombros',
    cyclesLeft: '{{count}} respiración restante',
    cyclesLeft_other: '{{count}} respiraciones restantes',
    skip: 'Omitir',
  },
  microRest: {
    title: 'Descanso Vocal',
    text: 'Tómate 30 segundos — relaja la garganta, respira despacio',
    dismiss: 'Entendido',
  },
  calibration: {
    welcomeTitle: 'Bienvenido a Murmelo',
    welcomeText:
      'Murmelo es un monitor de volumen de voz en tiempo real que te ayuda a tomar conciencia y control de tu volumen al hablar — respaldado por investigaciones de logopedia y ciencias del comportamiento.',
    featureCalibration: 'Calibración personal',
    featureCalibrationDesc:
      'tomamos una muestra de tu voz natural para fijar un límite hecho a tu medida, no un número genérico',
    featureZones: 'Zonas adaptativas',
    featureZonesDesc:
      'cinco zonas por colores (Silencio, Bajo, Bien, Alto, Muy Alto) se ajustan a tu umbral para que la respuesta siempre tenga sentido',
    featureAlerts: 'Alertas progresivas',
    featureAlertsDesc:
      'cuanto más tiempo sigas hablando muy alto, más intensa será la señal visual — te da tiempo a corregirte antes de que aumente',
    featureCooldown: 'Periodos de calma',
    featureCooldownDesc:
      'tras un pico de volumen, las alertas se pausan 10 segundos para que puedas recomponerte sin fatiga de alarmas',
    featureStreaks: 'Seguimiento de rachas',
    featureStreaksDesc: 'el tiempo seguido en la zona Bien se premia con sonidos de logro, que refuerzan el hábito',
    featureScoring: 'Puntuación de sesión',
    featureScoringDesc:
      'cada sesión recibe una puntuación de 0-100 según el tiempo que pasas en el rango ideal, con seguimiento de la tendencia entre sesiones',
    next: 'Siguiente',
    skipSetup: 'Omitir configuración',
    howTitle: 'Cómo funciona la calibración',
    howText1:
      'Escucharemos tu micrófono durante <strong>10 segundos</strong> mientras hablas a tu volumen normal y cómodo.',
    howText2:
      'Tu umbral se fija en el <strong>percentil 90</strong> de tus muestras — el nivel que superaste de forma natural solo el 10% del tiempo. Este método (de la evaluación de ruido ISO 9612) se adapta a la dinámica de tu voz en lugar de usar un margen fijo.',
    howInstruction:
      'Habla como lo harías normalmente — conversa con alguien, lee algo en voz alta o cuenta en voz alta. Simplemente sé natural.',
    warmupTitle: 'Calentamiento Vocal',
    warmupText:
      'Antes de calibrar, hagamos un breve ejercicio de respiración. La respiración diafragmática reduce la tensión de la garganta y crea una base relajada para tu voz (Brennik 1997, Vostrand-Ely 2008).',
    setManually: 'Ajustar manualmente',
    listeningTitle: 'Habla con normalidad...',
    listeningHint:
      'Habla como lo harías normalmente. Lee algo en voz alta o cuenta en voz alta — lo que te resulte natural.',
    completeTitle: 'Calibración completada',
    avgLevel: 'Tu nivel medio',
    suggestedLimit: 'Límite sugerido',
    completeText:
      'Tu límite se fija en el <strong>percentil 90</strong> de tu rango natural al hablar — solo lo superaste el 10% del tiempo, así que se ajusta a la dinámica real de tu voz.',
    useSetting: 'Usar este ajuste',
    redo: 'Repetir',
  },
  summary: {
    title: 'Resumen de la sesión',
    targetHit: '¡Objetivo alcanzado! Permaneciste en la zona Bien <strong>{{percent}}%</strong> del tiempo.',
    targetMiss: 'Meta: permanecer en la zona Bien/Bajo el 80%+ del tiempo. Alcanzaste <strong>{{percent}}%</strong>.',
    goalText:
      '¡Has puntuado 70+ en 3 sesiones seguidas! ¿Listo para un reto? Baja tu límite a <strong>{{threshold}}</strong>.',
    acceptChallenge: 'Aceptar reto',
    newSession: 'Nueva sesión',
    done: 'Hecho',
    copyResults: 'Copiar resultados',
    copied: '¡Copiado!',
    vsLast: 'vs anterior',
    adjustThreshold: 'Límite: {{value}} — desliza para ajustar',
    tipTooLoudHigh:
      'Pasaste mucho tiempo en la zona MUY ALTO. Prueba a acercar el micrófono para poder hablar más suave y que se te siga oyendo con claridad.',
    tipFrequentSpikes:
      'Tu nivel medio está bien, pero tienes picos de volumen frecuentes. Concéntrate en mantener un volumen uniforme — haz una pausa y recomponte cuando notes que la intensidad sube.',
    tipMostlySilent:
      'La mayor parte de esta sesión fue silencio. Para obtener mejores resultados, habla con naturalidad durante toda la sesión para que Murmelo pueda darte una respuesta útil.',
    tipShortStreaks:
      'Estás a menudo en la zona BIEN, pero no consigues mantenerte mucho tiempo. Prueba a relajar los hombros y a respirar desde el diafragma para sostener un nivel estable.',
    tipGreatSession:
      '¡Excelente control! Mantuviste un volumen constante y saludable todo el tiempo. Sigue con este hábito y se volverá algo natural.',
    tipDefault:
      'Concéntrate en permanecer en la zona BIEN durante más tiempo seguido. La constancia importa más que la perfección.',
    excellent: 'Excelente',
    great: 'Muy bien',
    good: 'Bien',
    needsWork: 'Necesita mejorar',
    keepPracticing: 'Sigue practicando',
  },
  sponsor: {
    recommended: 'Recomendado',
    learnMore: 'Más información',
    visit: 'Visitar',
    dismiss: 'Descartar',
  },
  history: {
    title: 'Historial de sesiones',
    sessions: '{{count}} sesiones',
    improving: 'Mejorando',
    declining: 'Empeorando',
    stable: 'Estable',
    avg: 'Media: {{value}}',
    showAll: 'Mostrar todo',
    hide: 'Ocultar',
    score: 'Puntos',
    duration: 'Duración',
    bestStreak: 'Mejor racha',
    threshold: 'Límite',
  },
  timeline: {
    title: 'Minuto a minuto',
    summary: 'Evolución de la sesión, {{duration}}, sobre todo {{zone}}.',
    tooLoud: 'Demasiado alto en {{count}} minuto.',
    tooLoud_other: 'Demasiado alto en {{count}} minutos.',
    neverTooLoud: 'Nunca demasiado alto.',
    column: '{{from}}–{{to}}: {{zones}}',
    minutes: '{{value}} min',
    hours: '{{value}} h',
    open: 'Ver la evolución de esta sesión',
  },
  export: {
    csv: 'Exportar CSV',
    tooltip: 'Descargar el historial de sesiones como archivo CSV',
  },
  privacy: {
    link: 'Privacidad',
    title: 'Política de privacidad',
    audioTitle: 'Procesamiento de audio',
    audioText:
      'Murmelo procesa el audio de tu micrófono por completo en tu dispositivo. Los datos de audio se analizan en tiempo real dentro del propio Murmelo y nunca se graban, almacenan ni transmiten. Ningún audio sale de tu ordenador.',
    dataTitle: 'Almacenamiento de datos',
    dataText:
      'Las puntuaciones de las sesiones y los ajustes se guardan localmente en tu dispositivo mediante localStorage y la carpeta de configuración del sistema. Estos datos nunca se suben a ningún servidor. Puedes borrarlos en cualquier momento borrando los datos del navegador o eliminando el archivo de configuración.',
    networkTitle: 'Acceso a la red',
    networkText:
      'Murmelo solo se conecta a internet para buscar actualizaciones de la aplicación y para cargar la lista de recomendaciones de productos. No se recopila ni se transmite telemetría, analítica ni datos de uso.',
    sponsorsTitle: 'Patrocinadores y enlaces de afiliados',
    sponsorsText:
      'Murmelo muestra recomendaciones de productos de marcas relacionadas con la salud vocal y el equipo de audio. Algunos enlaces pueden incluir parámetros de seguimiento de afiliados. Al hacer clic en una recomendación, el enlace se abre en tu navegador predeterminado. No se comparte ningún dato personal con los patrocinadores — solo se guardan localmente en tu dispositivo recuentos anónimos de clics para nuestros propios informes.',
    rightsTitle: 'Tus derechos',
    rightsText:
      'Tienes control total sobre tus datos. Todo el procesamiento es local. Puedes eliminar tu historial de sesiones y tus ajustes en cualquier momento. No recopilamos, compartimos ni vendemos ninguna información personal.',
    close: 'Cerrar',
  },
  settings: {
    link: 'Ajustes',
    title: 'Ajustes',
    soundTitle: 'Alertas sonoras',
    soundDesc:
      'Señales de audio opcionales cuando cruzas tu límite de volumen. Un aviso suave cuando hablas demasiado alto y un sonido positivo cuando te recuperas.',
    soundAlerts: 'Alertas sonoras',
    miniTitle: 'Barra mini',
    miniPosition: 'Posición de la barra',
    topRight: 'Arriba a la derecha',
    topLeft: 'Arriba a la izquierda',
    aboutTitle: 'Acerca de',
    version: 'Versión',
    shortcutsWayland:
      'Los atajos globales no están disponibles en esta sesión: este escritorio Wayland no ofrece un portal de atajos globales, y Wayland no deja que una app escuche el teclado mientras otra ventana está delante.',
    shortcutsXwayland:
      'Los atajos globales no están disponibles en esta sesión: este escritorio Wayland no ofrece un portal de atajos globales y solo pasa las teclas a Murmelo mientras su ventana está delante.',
    shortcutsNoX11:
      'Los atajos globales no están disponibles en esta sesión: necesitan un escritorio X11 y Murmelo no pudo conectar con ninguno.',
    shortcutsPortalRefused: 'Los atajos globales no están disponibles en esta sesión: el escritorio los rechazó.',
    shortcutsPortalCancelled:
      'Los atajos globales no están disponibles en esta sesión: no se confirmaron en el diálogo del escritorio. Vuelve a abrir Murmelo para que se pregunte de nuevo.',
    shortcutsPortalClosed:
      'Los atajos globales no están disponibles en esta sesión: el escritorio los terminó. Vuelve a abrir Murmelo para recuperarlos.',
    shortcutsTitle: 'Atajos globales',
    shortcutToggle: 'Iniciar o detener una sesión',
    shortcutMini: 'Cambiar el modo mini',
    shortcutUnset: 'Sin asignar',
    shortcutsChange: 'Cambiar…',
    shortcutsChangeError: 'El escritorio no pudo abrir su configuración de atajos.',
    startupTitle: 'Inicio',
    startAtLogin: 'Abrir Murmelo al iniciar sesión',
    startAtLoginDesc: 'Al arrancar con la sesión, Murmelo espera en la bandeja del sistema hasta que lo abras.',
    startAtLoginError: 'No se pudo cambiar el inicio automático.',
    autoSessionTitle: 'Sesiones automáticas',
    autoSession: 'Iniciar una sesión cuando otra app use el micrófono',
    autoSessionDesc:
      'Murmelo observa qué apps abren un micrófono (una llamada, un chat de voz, un directo) y mide mientras lo usan, hasta diez segundos después de que la última lo suelte. Solo ve que una app graba, nunca qué: no se graba nada.',
    autoSessionUnavailable: 'No disponible aquí: el servidor de sonido no dice qué apps usan el micrófono.',
    language: 'Idioma',
    languageSystem: 'Sistema',
  },
  tray: {
    tooltip: '{{zone}} · {{time}} · límite {{limit}}',
    pausedTooltip: 'PAUSADO · {{time}} · límite {{limit}}',
  },
  host: {
    open: 'Abrir',
    quit: 'Salir',
    windowStopped: 'La ventana de {{name}} dejó de funcionar dos veces en poco tiempo.',
    reload: 'Recargar',
  },
};
