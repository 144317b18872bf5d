// Polish texts of the interface: the same keys as the English catalogue, informal "ty" throughout, and
// worded so that no text has to guess the user's gender. Plurals in one, few and many, as Polish counts.

import type { Catalogue } from './catalogue';

export const pl: Catalogue = {
  app: {
    title: 'Murmelo',
    start: 'Start',
    stop: 'Stop',
    pause: 'Pauza',
    resume: 'Wznów',
    paused: 'PAUZA',
    miniMode: 'Tryb mini',
    // A key and its action are never split over two lines.
    shortcuts: 'Spacja:\u00a0start/stop · P:\u00a0pauza · Esc:\u00a0tryb mini · R:\u00a0reset',
    warmupTitle: 'Rozgrzewka głosu',
    warmupText: 'Poświęć chwilę na spokojny oddech i rozluźnij gardło, zanim zaczniesz mówić.',
    micError: 'Odmowa dostępu do mikrofonu. Zezwól na korzystanie z mikrofonu.',
    micDisconnected: 'Mikrofon został odłączony, więc sesja się zakończyła.',
    micNotFound: 'Nie znaleziono wybranego mikrofonu. Podłącz go lub wybierz inny.',
    micServerGone: 'Serwer dźwięku nie działa. Murmelo połączy się z nim, gdy tylko wróci.',
    micServerStopped:
      'Serwer dźwięku się zatrzymał, więc sesja się zakończyła. Murmelo połączy się ponownie, gdy tylko wróci.',
    micNone: 'Nie znaleziono mikrofonu. Podłącz jakiś i naciśnij Start.',
    micFailed: 'Nie udało się otworzyć mikrofonu. Spróbuj ponownie lub wybierz inny.',
    micSilent: 'Z mikrofonu nie dochodzi żaden dźwięk.',
    micOpening: 'Otwieranie mikrofonu…',
    badgeNoMic: 'BRAK MIKROFONU',
    badgeNoSound: 'BRAK DŹWIĘKU',
    badgeOpening: 'OTWIERANIE',
    autoStarted: 'Rozpoczęta razem z {{name}}',
    anotherApp: 'inną aplikacją',
    expandTooltip: 'Kliknij, aby rozwinąć (Esc)',
    updateAvailable: 'Dostępna aktualizacja v{{version}}',
    updateNow: 'Aktualizuj',
    updateDismiss: 'Ukryj',
    updateRolledBack: 'Aktualizacja v{{version}} nie uruchomiła się, więc przywrócono poprzednią wersję.',
  },
  zones: {
    SILENT: 'CISZA',
    QUIET: 'CICHO',
    GOOD: 'DOBRZE',
    LOUD: 'GŁOŚNO',
    TOO_LOUD: 'ZA GŁOŚNO',
  },
  stats: {
    session: 'Sesja',
    peak: 'Szczyt',
    tooLoud: 'Za głośno',
    streak: 'Seria',
    bestStreak: 'Najlepsza seria',
    duration: 'Czas trwania',
  },
  threshold: {
    limit: 'Limit: {{value}}',
  },
  wave: {
    limit: 'LIMIT',
  },
  mic: {
    label: 'Mikrofon:',
    device: 'Mikrofon',
    systemDefault: 'Domyślny systemowy ({{name}})',
    systemDefaultNone: 'Domyślny systemowy (brak mikrofonu)',
    missing: 'Wybrany mikrofon (nie znaleziono)',
  },
  breathing: {
    inhale: 'Wdech',
    exhale: 'Wydech',
    hint: 'Rozluźnij gardło i ramiona',
    cyclesLeft: 'Został {{count}} oddech',
    cyclesLeft_few: 'Zostały {{count}} oddechy',
    cyclesLeft_many: 'Zostało {{count}} oddechów',
    cyclesLeft_other: 'Zostało {{count}} oddechu',
    skip: 'Pomiń',
  },
  microRest: {
    title: 'Odpoczynek dla głosu',
    text: 'Zrób 30 sekund przerwy — rozluźnij gardło, oddychaj powoli',
    dismiss: 'Jasne',
  },
  calibration: {
    welcomeTitle: 'Witaj w Murmelo',
    welcomeText:
      'Murmelo na bieżąco mierzy głośność twojego głosu i pomaga ci ją zauważać i kontrolować — w oparciu o badania z logopedii i nauk behawioralnych.',
    featureCalibration: 'Osobista kalibracja',
    featureCalibrationDesc:
      'słuchamy twojego naturalnego głosu i ustawiamy limit dopasowany do ciebie, a nie jedną liczbę dla wszystkich',
    featureZones: 'Adaptacyjne strefy',
    featureZonesDesc:
      'pięć kolorowych stref (Cisza, Cicho, Dobrze, Głośno, Za głośno) dopasowuje się do twojego limitu, więc wskazówki zawsze mają sens',
    featureAlerts: 'Narastające ostrzeżenia',
    featureAlertsDesc:
      'im dłużej mówisz za głośno, tym wyraźniejszy sygnał na ekranie — masz czas, żeby się poprawić, zanim się nasili',
    featureCooldown: 'Przerwy po skokach',
    featureCooldownDesc:
      'po głośnym skoku ostrzeżenia milkną na 10 sekund — to chwila na złapanie oddechu bez zmęczenia alarmami',
    featureStreaks: 'Serie',
    featureStreaksDesc: 'czas bez przerwy w strefie Dobrze nagradzają dźwięki kolejnych progów, które utrwalają nawyk',
    featureScoring: 'Ocena sesji',
    featureScoringDesc:
      'każda sesja dostaje od 0 do 100 punktów zależnie od tego, ile czasu spędzasz w idealnym zakresie, a trend pokazuje zmiany między sesjami',
    next: 'Dalej',
    skipSetup: 'Pomiń konfigurację',
    howTitle: 'Jak działa kalibracja',
    howText1:
      'Przez <strong>10 sekund</strong> będziemy słuchać twojego mikrofonu, gdy mówisz normalną, wygodną głośnością.',
    howText2:
      'Limit ustawiamy na <strong>90. percentylu</strong> twoich próbek — poziomie, który twój głos naturalnie przekraczał tylko przez 10% czasu. To podejście (z oceny hałasu wg ISO 9612) dopasowuje się do dynamiki twojego głosu, zamiast dodawać stałą wartość.',
    howInstruction:
      'Mów tak jak zwykle — porozmawiaj z kimś, przeczytaj coś na głos albo policz na głos. Po prostu naturalnie.',
    warmupTitle: 'Rozgrzewka głosu',
    warmupText:
      'Zanim skalibrujemy, zróbmy krótkie ćwiczenie oddechowe. Oddychanie przeponowe zmniejsza napięcie w gardle i daje twojemu głosowi rozluźniony punkt wyjścia (Brennik 1997, Vostrand-Ely 2008).',
    setManually: 'Ustaw ręcznie',
    listeningTitle: 'Mów normalnie…',
    listeningHint: 'Mów tak jak zwykle. Przeczytaj coś na głos albo policz na głos — jak ci wygodnie.',
    completeTitle: 'Kalibracja zakończona',
    avgLevel: 'Twój średni poziom',
    suggestedLimit: 'Sugerowany limit',
    completeText:
      'Limit ustawiono na <strong>90. percentylu</strong> twojego naturalnego zakresu mowy — głos przekraczał go tylko przez 10% czasu, więc pasuje do prawdziwej dynamiki twojego głosu.',
    useSetting: 'Użyj tego ustawienia',
    redo: 'Powtórz',
  },
  summary: {
    title: 'Podsumowanie sesji',
    targetHit: 'Cel osiągnięty! <strong>{{percent}}%</strong> czasu w strefie Dobrze.',
    targetMiss: 'Cel: co najmniej 80% czasu w strefie Dobrze/Cicho. Twój wynik: <strong>{{percent}}%</strong>.',
    goalText: '70+ punktów w 3 sesjach z rzędu! Podejmiesz wyzwanie? Obniż limit do <strong>{{threshold}}</strong>.',
    acceptChallenge: 'Podejmij wyzwanie',
    newSession: 'Nowa sesja',
    done: 'Gotowe',
    copyResults: 'Kopiuj wyniki',
    copied: 'Skopiowano!',
    vsLast: 'vs poprzednia',
    adjustThreshold: 'Limit: {{value}} — przesuń, aby zmienić',
    tipTooLoudHigh:
      'Sporo czasu przypadło na strefę ZA GŁOŚNO. Przysuń mikrofon bliżej — wtedy możesz mówić ciszej i nadal będzie cię dobrze słychać.',
    tipFrequentSpikes:
      'Średni poziom jest w porządku, ale często zdarzają się głośne skoki. Skup się na równej głośności — zrób pauzę i zbierz się, gdy czujesz, że emocje rosną.',
    tipMostlySilent:
      'Przez większość tej sesji panowała cisza. Mów naturalnie przez cały czas, żeby Murmelo mogło dać ci przydatne wskazówki.',
    tipShortStreaks:
      'Często trafiasz do strefy DOBRZE, ale nie utrzymujesz się w niej długo. Rozluźnij ramiona i oddychaj przeponą, żeby utrzymać równy poziom.',
    tipGreatSession:
      'Świetna kontrola! Przez cały czas głośność była równa i zdrowa. Trzymaj się tego nawyku, a wejdzie ci w krew.',
    tipDefault: 'Postaraj się dłużej zostawać w strefie DOBRZE. Regularność jest ważniejsza niż perfekcja.',
    excellent: 'Znakomicie',
    great: 'Świetnie',
    good: 'Dobrze',
    needsWork: 'Do poprawy',
    keepPracticing: 'Ćwicz dalej',
  },
  sponsor: {
    recommended: 'Polecane',
    learnMore: 'Dowiedz się więcej',
    visit: 'Odwiedź',
    dismiss: 'Ukryj',
  },
  history: {
    title: 'Historia sesji',
    // One form for every count: "Sesje: 1" reads right where "1 sesje" would not.
    sessions: 'Sesje: {{count}}',
    improving: 'Coraz lepiej',
    declining: 'Coraz gorzej',
    stable: 'Stabilnie',
    avg: 'Średnia: {{value}}',
    showAll: 'Pokaż wszystkie',
    hide: 'Ukryj',
    score: 'Wynik',
    duration: 'Czas',
    bestStreak: 'Seria',
    threshold: 'Limit',
  },
  timeline: {
    title: 'Minuta po minucie',
    summary: 'Przebieg sesji, {{duration}}, głównie {{zone}}.',
    tooLoud: 'Za głośno przez {{count}} minutę.',
    tooLoud_few: 'Za głośno przez {{count}} minuty.',
    tooLoud_many: 'Za głośno przez {{count}} minut.',
    tooLoud_other: 'Za głośno przez {{count}} minuty.',
    neverTooLoud: 'Ani razu za głośno.',
    column: '{{from}}–{{to}}: {{zones}}',
    minutes: '{{value}} min',
    hours: '{{value}} godz.',
    open: 'Pokaż przebieg tej sesji',
  },
  export: {
    csv: 'Eksportuj CSV',
    tooltip: 'Pobierz historię sesji jako plik CSV',
  },
  privacy: {
    link: 'Prywatność',
    title: 'Polityka prywatności',
    audioTitle: 'Przetwarzanie dźwięku',
    audioText:
      'Murmelo przetwarza dźwięk z twojego mikrofonu wyłącznie na twoim urządzeniu. Dane audio analizuje w czasie rzeczywistym samo Murmelo i nigdy nie są one nagrywane, zapisywane ani przesyłane. Żaden dźwięk nie opuszcza twojego komputera.',
    dataTitle: 'Przechowywanie danych',
    dataText:
      'Wyniki sesji i ustawienia są przechowywane lokalnie na twoim urządzeniu, w localStorage i w folderze konfiguracji systemu. Te dane nigdy nie trafiają na żaden serwer. Możesz je w każdej chwili usunąć, czyszcząc dane przeglądarki lub usuwając plik konfiguracji.',
    networkTitle: 'Dostęp do sieci',
    networkText:
      'Murmelo łączy się z internetem tylko po to, by sprawdzić aktualizacje i pobrać listę polecanych produktów. Nie zbiera ani nie przesyła żadnej telemetrii, analityki ani danych o użytkowaniu.',
    sponsorsTitle: 'Sponsorzy i linki afiliacyjne',
    sponsorsText:
      'Murmelo pokazuje polecane produkty marek związanych ze zdrowiem głosu i sprzętem audio. Niektóre linki mogą zawierać parametry śledzenia afiliacyjnego. Kliknięcie polecenia otwiera link w twojej domyślnej przeglądarce. Sponsorzy nie dostają żadnych danych osobowych — na twoim urządzeniu zapisywana jest tylko anonimowa liczba kliknięć na potrzeby naszych własnych statystyk.',
    rightsTitle: 'Twoje prawa',
    rightsText:
      'Masz pełną kontrolę nad swoimi danymi. Całe przetwarzanie odbywa się lokalnie. Historię sesji i ustawienia możesz usunąć w każdej chwili. Nie zbieramy, nie udostępniamy ani nie sprzedajemy żadnych danych osobowych.',
    close: 'Zamknij',
  },
  settings: {
    link: 'Ustawienia',
    title: 'Ustawienia',
    soundTitle: 'Sygnały dźwiękowe',
    soundDesc:
      'Opcjonalne dźwięki, gdy przekraczasz limit głośności: delikatny sygnał, gdy robi się za głośno, i przyjemny dzwonek, gdy wracasz do normy.',
    soundAlerts: 'Sygnały dźwiękowe',
    miniTitle: 'Mini pasek',
    miniPosition: 'Położenie paska',
    topRight: 'Prawy górny róg',
    topLeft: 'Lewy górny róg',
    aboutTitle: 'O programie',
    version: 'Wersja',
    shortcutsWayland:
      'Globalne skróty klawiszowe są niedostępne w tej sesji pulpitu: ten pulpit Wayland nie oferuje portalu skrótów globalnych, a Wayland nie pozwala aplikacji nasłuchiwać klawiszy, gdy na pierwszym planie jest inne okno.',
    shortcutsXwayland:
      'Globalne skróty klawiszowe są niedostępne w tej sesji pulpitu: ten pulpit Wayland nie oferuje portalu skrótów globalnych i przekazuje klawisze do Murmelo tylko wtedy, gdy jego okno jest na pierwszym planie.',
    shortcutsNoX11:
      'Globalne skróty klawiszowe są niedostępne w tej sesji pulpitu: wymagają pulpitu X11, a Murmelo nie udało się z nim połączyć.',
    shortcutsPortalRefused: 'Globalne skróty klawiszowe są niedostępne w tej sesji pulpitu: pulpit ich odmówił.',
    shortcutsPortalCancelled:
      'Globalne skróty klawiszowe są niedostępne w tej sesji pulpitu: nie zostały potwierdzone w oknie pulpitu. Uruchom Murmelo ponownie, aby znów zobaczyć pytanie.',
    shortcutsPortalClosed:
      'Globalne skróty klawiszowe są niedostępne w tej sesji pulpitu: pulpit je wyłączył. Uruchom Murmelo ponownie, aby je odzyskać.',
    shortcutsTitle: 'Globalne skróty klawiszowe',
    shortcutToggle: 'Rozpocznij lub zatrzymaj sesję',
    shortcutMini: 'Przełącz tryb mini',
    shortcutUnset: 'Nie ustawiono',
    shortcutsChange: 'Zmień…',
    shortcutsChangeError: 'Pulpit nie mógł otworzyć swoich ustawień skrótów.',
    startupTitle: 'Autostart',
    startAtLogin: 'Uruchamiaj Murmelo po zalogowaniu',
    startAtLoginDesc: 'Uruchomione po zalogowaniu Murmelo czeka w zasobniku, aż je otworzysz.',
    startAtLoginError: 'Nie udało się zmienić autostartu.',
    autoSessionTitle: 'Sesje automatyczne',
    autoSession: 'Rozpoczynaj sesję, gdy inna aplikacja używa mikrofonu',
    autoSessionDesc:
      'Murmelo widzi, które aplikacje otwierają mikrofon (rozmowa, czat głosowy, stream), i mierzy głośność, dopóki z niego korzystają — do dziesięciu sekund po tym, jak ostatnia skończy. Widzi tylko to, że aplikacja nagrywa, nigdy co: nic nie jest nagrywane.',
    autoSessionUnavailable: 'Niedostępne tutaj: serwer dźwięku nie mówi, które aplikacje używają mikrofonu.',
    language: 'Język',
    languageSystem: 'Systemowy',
  },
  tray: {
    tooltip: '{{zone}} · {{time}} · limit {{limit}}',
    pausedTooltip: 'PAUZA · {{time}} · limit {{limit}}',
  },
  host: {
    open: 'Otwórz',
    quit: 'Zakończ',
    windowStopped: 'Okno {{name}} dwukrotnie w krótkim czasie przestało działać.',
    reload: 'Wczytaj ponownie',
  },
};
