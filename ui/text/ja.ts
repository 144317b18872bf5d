// Japanese texts of the interface: the same keys as the English catalogue, in the plain polite style
// (です・ます) that apps use, buttons as short verbs or nouns; a space between Japanese and Latin or digits.

import type { Catalogue } from './catalogue';

export const ja: Catalogue = {
  app: {
    title: 'Murmelo',
    start: '開始',
    stop: '停止',
    pause: '一時停止',
    resume: '再開',
    paused: '一時停止中',
    miniMode: 'ミニモード',
    shortcuts: 'スペース：開始/停止 · P：一時停止 · Esc：ミニモード · R：リセット',
    warmupTitle: '発声ウォームアップ',
    warmupText: '話し始める前に、少し深呼吸をして、のどの力を抜きましょう。',
    micError: 'マイクへのアクセスが拒否されました。マイクの使用を許可してください。',
    micDisconnected: 'マイクが切断されたため、セッションを終了しました。',
    micNotFound: '選択したマイクが見つかりません。接続するか、別のマイクを選んでください。',
    micServerGone: 'サウンドサーバーが動いていません。サーバーが戻りしだい、Murmelo が接続します。',
    micServerStopped:
      'サウンドサーバーが停止したため、セッションを終了しました。サーバーが戻りしだい、Murmelo が再接続します。',
    micNone: 'マイクが見つかりません。マイクを接続してから「開始」を押してください。',
    micFailed: 'マイクを開けませんでした。もう一度試すか、別のマイクを選んでください。',
    micSilent: 'マイクから音が届いていません。',
    micOpening: 'マイクを開いています…',
    badgeNoMic: 'マイクなし',
    badgeNoSound: '音声なし',
    badgeOpening: '準備中',
    autoStarted: '{{name}} に合わせて開始',
    anotherApp: 'ほかのアプリ',
    expandTooltip: 'クリックで元の大きさに戻す（Esc）',
    updateAvailable: 'アップデート v{{version}} があります',
    updateNow: '更新',
    updateDismiss: '閉じる',
    updateRolledBack: 'アップデート v{{version}} を起動できなかったため、以前のバージョンに戻しました。',
  },
  zones: {
    SILENT: '無音',
    QUIET: '小さめ',
    GOOD: '適正',
    LOUD: '大きめ',
    TOO_LOUD: '大きすぎ',
  },
  stats: {
    session: 'セッション',
    peak: 'ピーク',
    tooLoud: '大きすぎ',
    streak: '連続',
    bestStreak: '最長連続',
    duration: '時間',
  },
  threshold: {
    limit: '上限：{{value}}',
  },
  wave: {
    limit: '上限',
  },
  mic: {
    label: 'マイク：',
    device: 'マイク',
    systemDefault: 'システムの既定（{{name}}）',
    systemDefaultNone: 'システムの既定（マイクなし）',
    missing: '選択したマイク（見つかりません）',
  },
  breathing: {
    inhale: '吸って',
    exhale: '吐いて',
    hint: 'のどと肩の力を抜きましょう',
    cyclesLeft: 'あと {{count}} 回',
    cyclesLeft_other: 'あと {{count}} 回',
    skip: 'スキップ',
  },
  microRest: {
    title: 'のどの休憩',
    text: '30 秒休みましょう — のどをゆるめて、ゆっくり呼吸を',
    dismiss: 'わかりました',
  },
  calibration: {
    welcomeTitle: 'Murmelo へようこそ',
    welcomeText:
      'Murmelo は話し声の大きさをリアルタイムで測るモニターです。言語聴覚療法と行動科学の研究にもとづき、自分の声の大きさに気づいてコントロールできるようにサポートします。',
    featureCalibration: 'あなた専用のキャリブレーション',
    featureCalibrationDesc: 'ふだんの声をサンプリングして、決まった数値ではなく、あなたに合った上限を設定します',
    featureZones: '自動で調整されるゾーン',
    featureZonesDesc:
      '色分けされた 5 つのゾーン（無音・小さめ・適正・大きめ・大きすぎ）があなたの上限に合わせて変わるので、フィードバックがいつも的確です',
    featureAlerts: '段階的なアラート',
    featureAlertsDesc: '大きすぎる状態が続くほど画面の合図が強くなります — 強まる前に、自分で直す時間があります',
    featureCooldown: 'クールダウン',
    featureCooldownDesc:
      '急に大きな声が出たあとはアラートが 10 秒間止まるので、アラートに慣れてしまうことなく立て直せます',
    featureStreaks: '連続記録',
    featureStreaksDesc: '「適正」ゾーンを保ち続けると、節目ごとにサウンドが鳴り、習慣づくりを後押しします',
    featureScoring: 'セッションのスコア',
    featureScoringDesc:
      '理想の範囲にいた時間をもとに、セッションごとに 0-100 のスコアがつき、セッションをまたいだ傾向もわかります',
    next: '次へ',
    skipSetup: '設定をスキップ',
    howTitle: 'キャリブレーションのしくみ',
    howText1: 'ふだんの話しやすい声の大きさで話しているあいだ、マイクで <strong>10 秒間</strong>聞き取ります。',
    howText2:
      '上限はサンプルの<strong>90 パーセンタイル</strong>に設定されます — 自然に話していて、超えたのが時間の 10% だけという大きさです。この方法（ISO 9612 の騒音評価にもとづく）は、決まった値を上乗せするのではなく、あなた自身の声の強弱に合わせます。',
    howInstruction:
      'いつもどおりに話してください — 誰かとおしゃべりしたり、何かを音読したり、声に出して数を数えたり。自然にどうぞ。',
    warmupTitle: '発声ウォームアップ',
    warmupText:
      'キャリブレーションの前に、かんたんな呼吸の練習をしましょう。腹式呼吸はのどの緊張をやわらげ、声をリラックスした状態に整えます（Brennik 1997、Vostrand-Ely 2008）。',
    setManually: '手動で設定',
    listeningTitle: 'いつもどおり話してください…',
    listeningHint: 'ふだんどおりに話しましょう。音読でも、数を数えるのでも — 自然にできる方法でどうぞ。',
    completeTitle: 'キャリブレーション完了',
    avgLevel: '平均レベル',
    suggestedLimit: 'おすすめの上限',
    completeText:
      '上限は自然な話し声の<strong>90 パーセンタイル</strong>に設定されました — 超えたのは時間の 10% だけなので、実際の声の強弱に合っています。',
    useSetting: 'この設定を使う',
    redo: 'やり直す',
  },
  summary: {
    title: 'セッションのまとめ',
    targetHit: '目標達成！ 時間の <strong>{{percent}}%</strong> を「適正」ゾーンで過ごしました。',
    targetMiss:
      '目標：時間の 80% 以上を「適正」か「小さめ」ゾーンで過ごすこと。今回は <strong>{{percent}}%</strong> でした。',
    goalText:
      '3 セッション連続で 70 点以上です！ チャレンジしてみませんか？ 上限を <strong>{{threshold}}</strong> に下げましょう。',
    acceptChallenge: 'チャレンジする',
    newSession: '新しいセッション',
    done: '完了',
    copyResults: '結果をコピー',
    copied: 'コピーしました！',
    vsLast: '前回比',
    adjustThreshold: '上限：{{value}} — スライドで調整',
    tipTooLoudHigh:
      '「大きすぎ」ゾーンにいる時間が長めでした。マイクを口元に近づけると、小さめの声でもはっきり伝わります。',
    tipFrequentSpikes:
      '平均レベルは問題ありませんが、急に大きくなることがよくあります。一定の声量を意識して、熱くなってきたと感じたら一息ついて立て直しましょう。',
    tipMostlySilent:
      'このセッションはほとんど無音でした。Murmelo が役に立つフィードバックを返せるよう、最後まで自然に話してみてください。',
    tipShortStreaks:
      '「適正」ゾーンにはよく入っていますが、長く続きません。肩の力を抜いて腹式呼吸をし、安定した声量を保ちましょう。',
    tipGreatSession:
      'すばらしいコントロールです！ 最後まで安定した健康的な声量を保てました。この習慣を続ければ、自然と身につきます。',
    tipDefault: '「適正」ゾーンにもっと長くとどまることを意識しましょう。完璧さより安定が大切です。',
    excellent: '優秀',
    great: 'とても良い',
    good: '良い',
    needsWork: 'もう一歩',
    keepPracticing: '練習を続けましょう',
  },
  sponsor: {
    recommended: 'おすすめ',
    learnMore: '詳しく見る',
    visit: 'サイトへ',
    dismiss: '閉じる',
  },
  history: {
    title: 'セッション履歴',
    sessions: '{{count}} セッション',
    improving: '上昇中',
    declining: '下降中',
    stable: '横ばい',
    avg: '平均：{{value}}',
    showAll: 'すべて表示',
    hide: '閉じる',
    score: 'スコア',
    duration: '時間',
    bestStreak: '最長連続',
    threshold: '上限',
  },
  timeline: {
    title: '1 分ごとの記録',
    summary: 'セッションの経過、{{duration}}、主に「{{zone}}」。',
    tooLoud: '大きすぎた時間：{{count}} 分。',
    tooLoud_other: '大きすぎた時間：{{count}} 分。',
    neverTooLoud: '大きすぎることは一度もありませんでした。',
    column: '{{from}}–{{to}}：{{zones}}',
    minutes: '{{value}} 分',
    hours: '{{value}} 時間',
    open: 'このセッションの経過を表示',
  },
  export: {
    csv: 'CSV を書き出す',
    tooltip: 'セッション履歴を CSV ファイルでダウンロード',
  },
  privacy: {
    link: 'プライバシー',
    title: 'プライバシーポリシー',
    audioTitle: '音声の処理',
    audioText:
      'Murmelo はマイクの音声をすべてお使いのデバイス上で処理します。音声データは Murmelo 自身がリアルタイムで分析し、録音・保存・送信されることはありません。音声がコンピューターの外に出ることはありません。',
    dataTitle: 'データの保存',
    dataText:
      'セッションのスコアと設定は、localStorage と OS の設定フォルダーを使って、お使いのデバイスにだけ保存されます。このデータがサーバーにアップロードされることはありません。ブラウザーのデータを消去するか、設定ファイルを削除すれば、いつでも消去できます。',
    networkTitle: 'ネットワークへのアクセス',
    networkText:
      'Murmelo がインターネットに接続するのは、アプリの更新の確認と、製品のおすすめ一覧の読み込みのときだけです。テレメトリー、分析、利用状況のデータは一切収集・送信しません。',
    sponsorsTitle: 'スポンサーとアフィリエイトリンク',
    sponsorsText:
      'Murmelo は、声の健康やオーディオ機器に関わるブランドの製品をおすすめとして表示します。一部のリンクには、アフィリエイトのトラッキング用パラメーターが含まれる場合があります。おすすめをクリックすると、既定のブラウザーでリンクが開きます。スポンサーに個人データが渡ることはありません — 私たち自身の集計のために、匿名のクリック数だけがお使いのデバイスに保存されます。',
    rightsTitle: 'あなたの権利',
    rightsText:
      'データはすべてあなたが管理できます。処理はすべてローカルで行われます。セッション履歴と設定はいつでも削除できます。私たちが個人情報を収集・共有・販売することは一切ありません。',
    close: '閉じる',
  },
  settings: {
    link: '設定',
    title: '設定',
    soundTitle: 'サウンドアラート',
    soundDesc:
      '声量の上限を超えたときに鳴る音です（任意）。大きくなりすぎたときはやさしく知らせ、戻ったときは心地よいチャイムが鳴ります。',
    soundAlerts: 'サウンドアラート',
    miniTitle: 'ミニバー',
    miniPosition: 'バーの位置',
    topRight: '右上',
    topLeft: '左上',
    aboutTitle: 'このアプリについて',
    version: 'バージョン',
    shortcutsWayland:
      'この環境ではグローバルショートカットを使えません：この Wayland デスクトップにはグローバルショートカットのポータルがなく、Wayland では、ほかのウィンドウが前面にあるあいだ、アプリはキー入力を受け取れません。',
    shortcutsXwayland:
      'この環境ではグローバルショートカットを使えません：この Wayland デスクトップにはグローバルショートカットのポータルがなく、Murmelo のウィンドウが前面にあるときだけキーを渡します。',
    shortcutsNoX11:
      'この環境ではグローバルショートカットを使えません：X11 デスクトップが必要ですが、Murmelo は接続できませんでした。',
    shortcutsPortalRefused: 'この環境ではグローバルショートカットを使えません：デスクトップに拒否されました。',
    shortcutsPortalCancelled:
      'この環境ではグローバルショートカットを使えません：デスクトップのダイアログで確認されませんでした。もう一度確認するには、Murmelo を再起動してください。',
    shortcutsPortalClosed:
      'この環境ではグローバルショートカットを使えません：デスクトップによって解除されました。元に戻すには、Murmelo を再起動してください。',
    shortcutsTitle: 'グローバルショートカット',
    shortcutToggle: 'セッションの開始・停止',
    shortcutMini: 'ミニモードの切り替え',
    shortcutUnset: '未設定',
    shortcutsChange: '変更…',
    shortcutsChangeError: 'デスクトップのショートカット設定を開けませんでした。',
    startupTitle: '自動起動',
    startAtLogin: 'ログイン時に Murmelo を起動',
    startAtLoginDesc: 'ログイン時に起動すると、Murmelo は開くまでトレイで待機します。',
    startAtLoginError: 'ログイン時の起動を変更できませんでした。',
    autoSessionTitle: '自動セッション',
    autoSession: 'ほかのアプリがマイクを使うとセッションを開始',
    autoSessionDesc:
      'Murmelo は、マイクを開いたアプリ（通話、ボイスチャット、配信）を見つけ、使われているあいだ声量を測ります。最後のアプリが止めてから 10 秒後まで続けます。わかるのはアプリが録音していることだけで、その内容は一切わかりません。何も録音されません。',
    autoSessionUnavailable: 'ここでは使えません：サウンドサーバーが、マイクを使っているアプリを知らせないためです。',
    language: '言語',
    languageSystem: 'システムに合わせる',
  },
  tray: {
    tooltip: '{{zone}} · {{time}} · 上限 {{limit}}',
    pausedTooltip: '一時停止中 · {{time}} · 上限 {{limit}}',
  },
  host: {
    open: '開く',
    quit: '終了',
    windowStopped: '{{name}} のウィンドウが短時間に 2 回停止しました。',
    reload: '再読み込み',
  },
};
