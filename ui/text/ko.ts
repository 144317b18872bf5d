// Korean texts of the interface: the same keys as the English catalogue, in the friendly polite style
// (해요체) that apps use, buttons as short nouns; particles chosen so that no value changes their form.

import type { Catalogue } from './catalogue';

export const ko: Catalogue = {
  app: {
    title: 'Murmelo',
    start: '시작',
    stop: '중지',
    pause: '일시정지',
    resume: '계속',
    paused: '일시정지됨',
    miniMode: '미니 모드',
    shortcuts: '스페이스: 시작/중지 · P: 일시정지 · Esc: 미니 모드 · R: 초기화',
    warmupTitle: '발성 워밍업',
    warmupText: '말하기 전에 잠시 숨을 고르고 목의 긴장을 풀어 보세요.',
    micError: '마이크 접근이 거부되었어요. 마이크 권한을 허용해 주세요.',
    micDisconnected: '마이크 연결이 끊겨서 세션이 종료되었어요.',
    micNotFound: '선택한 마이크를 찾을 수 없어요. 마이크를 연결하거나 다른 마이크를 선택해 주세요.',
    expandTooltip: '클릭하면 크게 보기 (Esc)',
    updateAvailable: 'v{{version}} 업데이트가 있어요',
    updateNow: '업데이트',
    updateDismiss: '닫기',
    updateRolledBack: 'v{{version}} 업데이트를 시작하지 못해 이전 버전으로 되돌렸어요.',
  },
  zones: {
    SILENT: '무음',
    QUIET: '작음',
    GOOD: '적당',
    LOUD: '큼',
    TOO_LOUD: '너무 큼',
  },
  stats: {
    session: '세션',
    peak: '최고',
    tooLoud: '너무 큼',
    streak: '연속',
    bestStreak: '최장 연속',
    duration: '시간',
  },
  threshold: {
    limit: '한도: {{value}}',
  },
  wave: {
    limit: '한도',
  },
  mic: {
    label: '마이크:',
    device: '마이크',
    systemDefault: '시스템 기본값 ({{name}})',
    missing: '선택한 마이크 (찾을 수 없음)',
  },
  breathing: {
    inhale: '들이쉬기',
    exhale: '내쉬기',
    hint: '목과 어깨의 힘을 빼세요',
    cyclesLeft: '{{count}}번 남음',
    cyclesLeft_other: '{{count}}번 남음',
    skip: '건너뛰기',
  },
  microRest: {
    title: '목 휴식',
    text: '30초 쉬어 가세요 — 목의 긴장을 풀고 천천히 숨 쉬세요',
    dismiss: '확인',
  },
  calibration: {
    welcomeTitle: 'Murmelo에 오신 것을 환영해요',
    welcomeText:
      'Murmelo는 말하는 목소리의 크기를 실시간으로 재는 모니터예요. 언어치료와 행동과학 연구를 바탕으로, 내 목소리 크기를 알아차리고 조절할 수 있도록 도와줘요.',
    featureCalibration: '나만의 보정',
    featureCalibrationDesc: '평소 목소리를 샘플링해서, 정해진 숫자가 아니라 나에게 맞는 한도를 정해요',
    featureZones: '맞춤형 구간',
    featureZonesDesc:
      '색으로 구분된 다섯 구간(무음, 작음, 적당, 큼, 너무 큼)이 내 한도에 맞춰 조정되어 피드백이 늘 의미 있어요',
    featureAlerts: '단계별 알림',
    featureAlertsDesc: '너무 큰 상태가 오래갈수록 화면 신호가 강해져요 — 강해지기 전에 스스로 고칠 시간이 있어요',
    featureCooldown: '쿨다운',
    featureCooldownDesc:
      '갑자기 소리가 커진 뒤에는 알림이 10초 동안 멈춰서, 알림에 무뎌지지 않고 다시 가다듬을 수 있어요',
    featureStreaks: '연속 기록',
    featureStreaksDesc: '‘적당’ 구간에 계속 머물면 단계마다 효과음이 울려 습관을 굳혀 줘요',
    featureScoring: '세션 점수',
    featureScoringDesc: '이상적인 범위에 머문 시간을 바탕으로 세션마다 0-100점을 매기고, 세션별 추세도 보여 줘요',
    next: '다음',
    skipSetup: '설정 건너뛰기',
    howTitle: '보정은 이렇게 진행돼요',
    howText1: '평소처럼 편한 크기로 말하는 동안 마이크로 <strong>10초</strong> 동안 들어요.',
    howText2:
      '한도는 샘플의 <strong>90번째 백분위수</strong>로 정해져요 — 자연스럽게 말할 때 전체 시간의 10%만 넘었던 크기예요. 이 방식(ISO 9612 소음 평가에서 가져옴)은 고정된 값을 더하는 대신 내 목소리의 강약에 맞춰져요.',
    howInstruction:
      '평소처럼 말해 보세요 — 누군가와 대화하거나, 글을 소리 내어 읽거나, 숫자를 소리 내어 세도 돼요. 자연스럽게요.',
    warmupTitle: '발성 워밍업',
    warmupText:
      '보정하기 전에 짧은 호흡 운동을 해요. 복식 호흡은 목의 긴장을 줄이고 목소리를 편안한 상태로 맞춰 줘요(Brennik 1997, Vostrand-Ely 2008).',
    setManually: '직접 설정',
    listeningTitle: '평소처럼 말해 보세요…',
    listeningHint: '평소처럼 말하세요. 글을 소리 내어 읽거나 숫자를 세어도 돼요 — 편한 방법이면 뭐든 좋아요.',
    completeTitle: '보정 완료',
    avgLevel: '내 평균 레벨',
    suggestedLimit: '추천 한도',
    completeText:
      '한도가 자연스러운 말소리 범위의 <strong>90번째 백분위수</strong>로 정해졌어요 — 전체 시간의 10%만 넘었으니 실제 목소리의 강약에 맞아요.',
    useSetting: '이 설정 사용',
    redo: '다시 하기',
  },
  summary: {
    title: '세션 요약',
    targetHit: '목표 달성! 전체 시간의 <strong>{{percent}}%</strong>를 ‘적당’ 구간에서 보냈어요.',
    targetMiss:
      '목표: 전체 시간의 80% 이상을 ‘적당’/‘작음’ 구간에서 보내기. 이번에는 <strong>{{percent}}%</strong>였어요.',
    goalText: '3세션 연속 70점 이상이에요! 도전해 볼래요? 한도를 <strong>{{threshold}}</strong>까지 낮춰 보세요.',
    acceptChallenge: '도전하기',
    newSession: '새 세션',
    done: '완료',
    copyResults: '결과 복사',
    copied: '복사했어요!',
    vsLast: '지난번 대비',
    adjustThreshold: '한도: {{value}} — 밀어서 조정',
    tipTooLoudHigh: '‘너무 큼’ 구간에 머문 시간이 길었어요. 마이크를 더 가까이 두면 작게 말해도 또렷하게 들려요.',
    tipFrequentSpikes:
      '평균 레벨은 괜찮지만 갑자기 커지는 순간이 잦아요. 고른 크기를 유지하는 데 집중하고, 목소리에 힘이 들어간다 싶으면 잠깐 멈추고 가다듬어 보세요.',
    tipMostlySilent:
      '이번 세션은 대부분 조용했어요. Murmelo가 의미 있는 피드백을 줄 수 있도록 처음부터 끝까지 자연스럽게 말해 보세요.',
    tipShortStreaks:
      '‘적당’ 구간에 자주 들어가지만 오래 유지하지 못해요. 어깨의 힘을 빼고 복식 호흡으로 일정한 크기를 유지해 보세요.',
    tipGreatSession:
      '훌륭한 조절이에요! 내내 일정하고 건강한 크기를 유지했어요. 이 습관을 이어 가면 몸에 배게 될 거예요.',
    tipDefault: '‘적당’ 구간에 더 오래 머무는 데 집중해 보세요. 완벽함보다 꾸준함이 중요해요.',
    excellent: '탁월함',
    great: '훌륭함',
    good: '좋음',
    needsWork: '노력 필요',
    keepPracticing: '꾸준히 연습해요',
  },
  sponsor: {
    recommended: '추천',
    learnMore: '자세히 보기',
    visit: '방문하기',
    dismiss: '닫기',
  },
  history: {
    title: '세션 기록',
    sessions: '세션 {{count}}회',
    improving: '상승 중',
    declining: '하락 중',
    stable: '안정적',
    avg: '평균: {{value}}',
    showAll: '모두 보기',
    hide: '숨기기',
    score: '점수',
    duration: '시간',
    bestStreak: '최장 연속',
    threshold: '한도',
  },
  timeline: {
    title: '분 단위 기록',
    summary: '세션 흐름, {{duration}}, 주로 ‘{{zone}}’.',
    tooLoud: '{{count}}분 동안 너무 컸어요.',
    tooLoud_other: '{{count}}분 동안 너무 컸어요.',
    neverTooLoud: '한 번도 너무 크지 않았어요.',
    column: '{{from}}–{{to}}: {{zones}}',
    minutes: '{{value}}분',
    hours: '{{value}}시간',
    open: '이 세션의 흐름 보기',
  },
  export: {
    csv: 'CSV 내보내기',
    tooltip: '세션 기록을 CSV 파일로 내려받기',
  },
  privacy: {
    link: '개인정보',
    title: '개인정보 처리방침',
    audioTitle: '오디오 처리',
    audioText:
      'Murmelo는 마이크 오디오를 전부 내 기기에서 처리해요. 오디오 데이터는 Murmelo가 직접 실시간으로 분석하며, 녹음·저장·전송되지 않아요. 어떤 오디오도 컴퓨터 밖으로 나가지 않아요.',
    dataTitle: '데이터 저장',
    dataText:
      '세션 점수와 설정은 localStorage와 OS 설정 폴더를 이용해 내 기기에만 저장돼요. 이 데이터는 어떤 서버에도 올라가지 않아요. 브라우저 데이터를 지우거나 설정 파일을 삭제하면 언제든 지울 수 있어요.',
    networkTitle: '네트워크 접근',
    networkText:
      'Murmelo는 앱 업데이트를 확인하고 제품 추천 목록을 불러올 때만 인터넷에 연결해요. 원격 측정, 분석, 사용 데이터는 전혀 수집하거나 전송하지 않아요.',
    sponsorsTitle: '스폰서 및 제휴 링크',
    sponsorsText:
      'Murmelo는 목 건강과 오디오 장비에 관련된 브랜드의 제품 추천을 보여 줘요. 일부 링크에는 제휴 추적 매개변수가 포함될 수 있어요. 추천을 클릭하면 기본 브라우저에서 링크가 열려요. 스폰서와 개인 데이터를 공유하지 않아요 — 자체 집계를 위해 익명 클릭 수만 내 기기에 저장돼요.',
    rightsTitle: '나의 권리',
    rightsText:
      '내 데이터는 내가 완전히 관리할 수 있어요. 모든 처리는 로컬에서 이루어져요. 세션 기록과 설정은 언제든 삭제할 수 있어요. 저희는 어떤 개인정보도 수집, 공유, 판매하지 않아요.',
    close: '닫기',
  },
  settings: {
    link: '설정',
    title: '설정',
    soundTitle: '소리 알림',
    soundDesc:
      '볼륨 한도를 넘으면 들려주는 선택형 효과음이에요. 너무 커지면 부드럽게 알려 주고, 다시 돌아오면 기분 좋은 알림음이 울려요.',
    soundAlerts: '소리 알림',
    miniTitle: '미니 바',
    miniPosition: '바 위치',
    topRight: '오른쪽 위',
    topLeft: '왼쪽 위',
    aboutTitle: '정보',
    version: '버전',
    shortcutsWayland:
      '이 환경에서는 전역 단축키를 쓸 수 없어요: Wayland는 다른 창이 앞에 있을 때 앱이 키 입력을 받지 못하게 해요.',
    shortcutsXwayland:
      '이 환경에서는 전역 단축키를 쓸 수 없어요: 이 Wayland 데스크톱은 Murmelo 창이 앞에 있을 때만 키를 전달해요.',
    shortcutsNoX11: '이 환경에서는 전역 단축키를 쓸 수 없어요: X11 데스크톱이 필요한데 Murmelo가 연결하지 못했어요.',
    startupTitle: '자동 시작',
    startAtLogin: '로그인할 때 Murmelo 시작',
    startAtLoginDesc: '로그인할 때 시작하면 Murmelo는 열 때까지 트레이에서 기다려요.',
    startAtLoginError: '로그인 시 시작 설정을 바꾸지 못했어요.',
    language: '언어',
    languageSystem: '시스템 설정',
  },
  tray: {
    tooltip: '{{zone}} · {{time}} · 한도 {{limit}}',
    pausedTooltip: '일시정지됨 · {{time}} · 한도 {{limit}}',
  },
  host: {
    open: '열기',
    quit: '종료',
    windowStopped: '{{name}} 창이 짧은 시간에 두 번 멈췄어요.',
    reload: '다시 불러오기',
  },
};
