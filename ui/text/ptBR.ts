// Brazilian Portuguese texts of the interface: the same keys as the English catalogue, "você" throughout.
// Other Portuguese variants read these too, as the nearest catalogue there is.

import type { Catalogue } from './catalogue';

export const ptBR: Catalogue = {
  app: {
    title: 'Murmelo',
    start: 'Iniciar',
    stop: 'Parar',
    pause: 'Pausar',
    resume: 'Retomar',
    paused: 'PAUSADO',
    miniMode: 'Modo Mini',
    // A key and its action are never split over two lines.
    shortcuts: 'Espaço:\u00a0Iniciar/Parar · P:\u00a0Pausar · Esc:\u00a0Modo\u00a0Mini · R:\u00a0Zerar',
    warmupTitle: 'Aquecimento Vocal',
    warmupText: 'Reserve um momento para respirar e relaxar a garganta antes de começar a falar.',
    micError: 'Acesso ao microfone negado. Por favor, permita o acesso ao microfone.',
    micDisconnected: 'O microfone foi desconectado, então a sessão foi encerrada.',
    micNotFound: 'O microfone escolhido não foi encontrado. Conecte-o ou escolha outro.',
    micServerGone: 'O servidor de som não está rodando. O Murmelo vai se conectar assim que ele voltar.',
    micServerStopped:
      'O servidor de som parou, então a sessão foi encerrada. O Murmelo vai se conectar de novo assim que ele voltar.',
    micNone: 'Nenhum microfone encontrado. Conecte um e pressione Iniciar.',
    micFailed: 'Não foi possível abrir o microfone. Tente de novo ou escolha outro.',
    micSilent: 'Não está chegando som do microfone.',
    micOpening: 'Abrindo o microfone…',
    badgeNoMic: 'SEM MIC',
    badgeNoSound: 'SEM SOM',
    badgeOpening: 'ABRINDO',
    autoStarted: 'Iniciada com {{name}}',
    anotherApp: 'outro app',
    expandTooltip: 'Clique para expandir (Esc)',
    updateAvailable: 'Atualização v{{version}} disponível',
    updateNow: 'Atualizar',
    updateDismiss: 'Dispensar',
    updateRolledBack: 'A atualização v{{version}} não iniciou, então a versão anterior foi restaurada.',
  },
  zones: {
    SILENT: 'SILÊNCIO',
    QUIET: 'BAIXO',
    GOOD: 'BOM',
    LOUD: 'ALTO',
    TOO_LOUD: 'MUITO ALTO',
  },
  stats: {
    session: 'Sessão',
    peak: 'Pico',
    tooLoud: 'Muito alto',
    streak: 'Sequência',
    bestStreak: 'Melhor sequência',
    duration: 'Duração',
  },
  threshold: {
    limit: 'Limite: {{value}}',
  },
  wave: {
    limit: 'LIMITE',
  },
  mic: {
    label: 'Mic:',
    device: 'Microfone',
    systemDefault: 'Padrão do sistema ({{name}})',
    systemDefaultNone: 'Padrão do sistema (nenhum microfone)',
    missing: 'Microfone escolhido (não encontrado)',
  },
  breathing: {
    inhale: 'Inspire',
    exhale: 'Expire',
    hint: 'Relaxe a garganta e os ombros',
    cyclesLeft: '{{count}} respiração restante',
    cyclesLeft_other: '{{count}} respirações restantes',
    skip: 'Pular',
  },
  microRest: {
    title: 'Descanso Vocal',
    text: 'Tire 30 segundos — relaxe a garganta, respire devagar',
    dismiss: 'Entendi',
  },
  calibration: {
    welcomeTitle: 'Boas-vindas ao Murmelo',
    welcomeText:
      'O Murmelo é um monitor de volume de voz em tempo real que ajuda você a ter consciência e controle do seu volume ao falar — com base em pesquisas de fonoaudiologia e ciências comportamentais.',
    featureCalibration: 'Calibração personalizada',
    featureCalibrationDesc:
      'analisamos sua voz natural para definir um limite feito sob medida para você, e não um número genérico',
    featureZones: 'Zonas adaptáveis',
    featureZonesDesc:
      'cinco zonas com cores (Silêncio, Baixo, Bom, Alto, Muito alto) se ajustam ao seu limite para que o retorno sempre faça sentido',
    featureAlerts: 'Alertas progressivos',
    featureAlertsDesc:
      'quanto mais tempo você fica alto demais, mais forte fica o sinal visual — dando tempo para você se corrigir antes que ele aumente',
    featureCooldown: 'Períodos de pausa',
    featureCooldownDesc:
      'depois de um pico de volume, os alertas param por 10 segundos para você se recompor sem fadiga de alarmes',
    featureStreaks: 'Acompanhamento de sequências',
    featureStreaksDesc: 'o tempo seguido na zona Bom é recompensado com sons de conquista, reforçando o hábito',
    featureScoring: 'Pontuação da sessão',
    featureScoringDesc:
      'cada sessão recebe uma pontuação de 0 a 100 conforme o tempo que você passa na faixa ideal, com acompanhamento da tendência entre as sessões',
    next: 'Avançar',
    skipSetup: 'Pular configuração',
    howTitle: 'Como funciona a calibração',
    howText1:
      'Vamos ouvir seu microfone por <strong>10 segundos</strong> enquanto você fala no seu volume normal e confortável.',
    howText2:
      'Seu limite é definido no <strong>percentil 90</strong> das suas amostras — o nível que você naturalmente ultrapassou só 10% do tempo. Esse método (da avaliação de ruído ISO 9612) se adapta à dinâmica da sua voz em vez de usar uma margem fixa.',
    howInstruction:
      'Fale como você costuma falar — converse com alguém, leia algo em voz alta ou conte em voz alta. Seja natural.',
    warmupTitle: 'Aquecimento Vocal',
    warmupText:
      'Antes de calibrar, vamos fazer um exercício rápido de respiração. A respiração diafragmática reduz a tensão na garganta e cria uma base relaxada para a sua voz (Brennik 1997, Vostrand-Ely 2008).',
    setManually: 'Definir manualmente',
    listeningTitle: 'Fale normalmente...',
    listeningHint:
      'Fale como você costuma falar. Leia algo em voz alta ou conte em voz alta — o que parecer mais natural.',
    completeTitle: 'Calibração concluída',
    avgLevel: 'Seu nível médio',
    suggestedLimit: 'Limite sugerido',
    completeText:
      'Seu limite foi definido no <strong>percentil 90</strong> da sua faixa natural de fala — você só o ultrapassou 10% do tempo, então ele corresponde à dinâmica real da sua voz.',
    useSetting: 'Usar este ajuste',
    redo: 'Refazer',
  },
  summary: {
    title: 'Resumo da sessão',
    targetHit: 'Meta atingida! Você ficou na zona Bom <strong>{{percent}}%</strong> do tempo.',
    targetMiss: 'Meta: ficar na zona Bom/Baixo 80%+ do tempo. Você chegou a <strong>{{percent}}%</strong>.',
    goalText:
      'Você fez 70+ pontos em 3 sessões seguidas! Topa um desafio? Baixe seu limite para <strong>{{threshold}}</strong>.',
    acceptChallenge: 'Aceitar desafio',
    newSession: 'Nova sessão',
    done: 'Concluir',
    copyResults: 'Copiar resultados',
    copied: 'Copiado!',
    vsLast: 'vs anterior',
    adjustThreshold: 'Limite: {{value}} — deslize para ajustar',
    tipTooLoudHigh:
      'Você passou muito tempo na zona MUITO ALTO. Tente aproximar o microfone para falar mais baixo e continuar sendo ouvido com clareza.',
    tipFrequentSpikes:
      'Seu nível médio está bom, mas você tem picos de volume frequentes. Concentre-se em manter um volume uniforme — faça uma pausa e se recomponha quando sentir a intensidade subindo.',
    tipMostlySilent:
      'A maior parte desta sessão foi silenciosa. Para ter resultados melhores, fale naturalmente durante toda a sessão para que o Murmelo possa dar um retorno útil.',
    tipShortStreaks:
      'Você fica bastante na zona BOM, mas não consegue se manter nela por muito tempo. Tente relaxar os ombros e respirar com o diafragma para sustentar um nível estável.',
    tipGreatSession:
      'Excelente controle! Você manteve um volume constante e saudável o tempo todo. Continue com esse hábito e ele vai virar algo natural.',
    tipDefault: 'Tente ficar na zona BOM por períodos mais longos. Constância importa mais do que perfeição.',
    excellent: 'Excelente',
    great: 'Ótimo',
    good: 'Bom',
    needsWork: 'Precisa melhorar',
    keepPracticing: 'Continue praticando',
  },
  sponsor: {
    recommended: 'Recomendado',
    learnMore: 'Saiba mais',
    visit: 'Visitar',
    dismiss: 'Dispensar',
  },
  history: {
    title: 'Histórico de sessões',
    sessions: '{{count}} sessões',
    improving: 'Melhorando',
    declining: 'Piorando',
    stable: 'Estável',
    avg: 'Média: {{value}}',
    showAll: 'Mostrar tudo',
    hide: 'Ocultar',
    score: 'Pontos',
    duration: 'Duração',
    bestStreak: 'Recorde',
    threshold: 'Limite',
  },
  timeline: {
    title: 'Minuto a minuto',
    summary: 'Linha do tempo da sessão, {{duration}}, principalmente {{zone}}.',
    tooLoud: 'Alto demais em {{count}} minuto.',
    tooLoud_other: 'Alto demais em {{count}} minutos.',
    neverTooLoud: 'Nunca alto demais.',
    column: '{{from}}–{{to}}: {{zones}}',
    minutes: '{{value}} min',
    hours: '{{value}} h',
    open: 'Ver a linha do tempo desta sessão',
  },
  export: {
    csv: 'Exportar CSV',
    tooltip: 'Baixar o histórico de sessões como arquivo CSV',
  },
  privacy: {
    link: 'Privacidade',
    title: 'Política de Privacidade',
    audioTitle: 'Processamento de áudio',
    audioText:
      'O Murmelo processa o áudio do seu microfone inteiramente no seu dispositivo. Os dados de áudio são analisados em tempo real pelo próprio Murmelo e nunca são gravados, armazenados ou transmitidos. Nenhum áudio sai do seu computador.',
    dataTitle: 'Armazenamento de dados',
    dataText:
      'As pontuações das sessões e as configurações ficam armazenadas localmente no seu dispositivo, no localStorage e na pasta de configuração do sistema. Esses dados nunca são enviados a nenhum servidor. Você pode apagá-los a qualquer momento limpando os dados do navegador ou excluindo o arquivo de configuração.',
    networkTitle: 'Acesso à rede',
    networkText:
      'O Murmelo só se conecta à internet para verificar atualizações do aplicativo e carregar a lista de recomendações de produtos. Nenhuma telemetria, análise ou dado de uso é coletado ou transmitido.',
    sponsorsTitle: 'Patrocinadores e links de afiliados',
    sponsorsText:
      'O Murmelo mostra recomendações de produtos de marcas ligadas à saúde vocal e a equipamentos de áudio. Alguns links podem incluir parâmetros de rastreamento de afiliados. Clicar em uma recomendação abre o link no seu navegador padrão. Nenhum dado pessoal é compartilhado com patrocinadores — apenas contagens anônimas de cliques ficam armazenadas localmente no seu dispositivo para nossos próprios relatórios.',
    rightsTitle: 'Seus direitos',
    rightsText:
      'Você tem controle total sobre seus dados. Todo o processamento é local. Você pode excluir seu histórico de sessões e suas configurações a qualquer momento. Não coletamos, compartilhamos nem vendemos nenhuma informação pessoal.',
    close: 'Fechar',
  },
  settings: {
    link: 'Configurações',
    title: 'Configurações',
    soundTitle: 'Alertas sonoros',
    soundDesc:
      'Sinais sonoros opcionais quando você ultrapassa seu limite de volume. Um aviso suave quando você fala alto demais e um som positivo quando você volta ao normal.',
    soundAlerts: 'Alertas sonoros',
    miniTitle: 'Barra mini',
    miniPosition: 'Posição da barra',
    topRight: 'Canto superior direito',
    topLeft: 'Canto superior esquerdo',
    aboutTitle: 'Sobre',
    version: 'Versão',
    shortcutsWayland:
      'Os atalhos globais não estão disponíveis nesta sessão: este desktop Wayland não oferece um portal de atalhos globais, e o Wayland não permite que um aplicativo escute o teclado enquanto outra janela está em primeiro plano.',
    shortcutsXwayland:
      'Os atalhos globais não estão disponíveis nesta sessão: este desktop Wayland não oferece um portal de atalhos globais e só repassa as teclas ao Murmelo enquanto a janela dele está em primeiro plano.',
    shortcutsNoX11:
      'Os atalhos globais não estão disponíveis nesta sessão: eles precisam de um desktop X11, e o Murmelo não conseguiu acessar nenhum.',
    shortcutsPortalRefused: 'Os atalhos globais não estão disponíveis nesta sessão: o desktop os recusou.',
    shortcutsPortalCancelled:
      'Os atalhos globais não estão disponíveis nesta sessão: eles não foram confirmados na janela do desktop. Abra o Murmelo de novo para ser perguntado outra vez.',
    shortcutsPortalClosed:
      'Os atalhos globais não estão disponíveis nesta sessão: o desktop os encerrou. Abra o Murmelo de novo para recuperá-los.',
    shortcutsTitle: 'Atalhos globais',
    shortcutToggle: 'Iniciar ou parar uma sessão',
    shortcutMini: 'Alternar o modo mini',
    shortcutUnset: 'Não definido',
    shortcutsChange: 'Alterar…',
    shortcutsChangeError: 'O desktop não conseguiu abrir as configurações de atalhos.',
    startupTitle: 'Inicialização',
    startAtLogin: 'Abrir o Murmelo ao fazer login',
    startAtLoginDesc: 'Aberto junto com o login, o Murmelo espera na bandeja do sistema até você abri-lo.',
    startAtLoginError: 'Não foi possível alterar a inicialização automática.',
    autoSessionTitle: 'Sessões automáticas',
    autoSession: 'Iniciar uma sessão quando outro app usar o microfone',
    autoSessionDesc:
      'O Murmelo vê quais apps abrem um microfone (uma chamada, um chat de voz, uma live) e mede enquanto eles usam, até dez segundos depois que o último parar. Ele só vê que um app grava, nunca o quê: nada é gravado.',
    autoSessionUnavailable: 'Indisponível aqui: o servidor de som não informa quais apps usam o microfone.',
    language: 'Idioma',
    languageSystem: 'Sistema',
  },
  tray: {
    tooltip: '{{zone}} · {{time}} · limite {{limit}}',
    pausedTooltip: 'PAUSADO · {{time}} · limite {{limit}}',
  },
  host: {
    open: 'Abrir',
    quit: 'Sair',
    windowStopped: 'A janela do {{name}} parou de funcionar duas vezes em pouco tempo.',
    reload: 'Recarregar',
  },
};
