// Turkish texts of the interface: the same keys as the English catalogue, informal "sen" throughout. The
// upper-case texts are written with Turkish case (İ and I), and suffixes are kept off the numbers a value
// fills in, since their vowels would follow the number's sound.

import type { Catalogue } from './catalogue';

export const tr: Catalogue = {
  app: {
    title: 'Murmelo',
    start: 'Başlat',
    stop: 'Durdur',
    pause: 'Duraklat',
    resume: 'Devam et',
    paused: 'DURAKLATILDI',
    miniMode: 'Mini mod',
    // A key and its action are never split over two lines.
    shortcuts: 'Boşluk:\u00a0Başlat/Durdur · P:\u00a0Duraklat · Esc:\u00a0Mini mod · R:\u00a0Sıfırla',
    warmupTitle: 'Ses ısınması',
    warmupText: 'Konuşmaya başlamadan önce bir an nefes al ve boğazını gevşet.',
    micError: 'Mikrofon erişimi reddedildi. Lütfen mikrofon izni ver.',
    micDisconnected: 'Mikrofonun bağlantısı kesildi, bu yüzden oturum sona erdi.',
    micNotFound: 'Seçtiğin mikrofon bulunamadı. Mikrofonu tak ya da başka birini seç.',
    micServerGone: 'Ses sunucusu çalışmıyor. Sunucu geri geldiği anda Murmelo ona bağlanacak.',
    micServerStopped:
      'Ses sunucusu durdu, bu yüzden oturum sona erdi. Sunucu geri geldiği anda Murmelo yeniden bağlanacak.',
    micNone: "Mikrofon bulunamadı. Bir mikrofon tak, sonra Başlat'a bas.",
    micFailed: 'Mikrofon açılamadı. Yeniden dene ya da başka bir mikrofon seç.',
    micSilent: 'Mikrofondan ses gelmiyor.',
    micOpening: 'Mikrofon açılıyor…',
    badgeNoMic: 'MİKROFON YOK',
    badgeNoSound: 'SES YOK',
    badgeOpening: 'AÇILIYOR',
    autoStarted: '{{name}} ile başladı',
    anotherApp: 'başka bir uygulama',
    expandTooltip: 'Büyütmek için tıkla (Esc)',
    updateAvailable: 'v{{version}} güncellemesi hazır',
    updateNow: 'Güncelle',
    updateDismiss: 'Kapat',
    updateRolledBack: 'v{{version}} güncellemesi başlatılamadı, bu yüzden önceki sürüme geri dönüldü.',
  },
  zones: {
    SILENT: 'SESSİZ',
    QUIET: 'KISIK',
    GOOD: 'İYİ',
    LOUD: 'YÜKSEK',
    TOO_LOUD: 'ÇOK YÜKSEK',
  },
  stats: {
    session: 'Oturum',
    peak: 'Tepe',
    tooLoud: 'Çok yüksek',
    streak: 'Seri',
    bestStreak: 'En iyi seri',
    duration: 'Süre',
  },
  threshold: {
    limit: 'Sınır: {{value}}',
  },
  wave: {
    limit: 'SINIR',
  },
  mic: {
    label: 'Mikrofon:',
    device: 'Mikrofon',
    systemDefault: 'Sistem varsayılanı ({{name}})',
    systemDefaultNone: 'Sistem varsayılanı (mikrofon yok)',
    missing: 'Seçilen mikrofon (bulunamadı)',
  },
  breathing: {
    inhale: 'Nefes al',
    exhale: 'Nefes ver',
    hint: 'Boğazını ve omuzlarını gevşet',
    cyclesLeft: '{{count}} nefes kaldı',
    cyclesLeft_other: '{{count}} nefes kaldı',
    skip: 'Atla',
  },
  microRest: {
    title: 'Ses molası',
    text: '30 saniye ara ver — boğazını gevşet, yavaşça nefes al',
    dismiss: 'Tamam',
  },
  calibration: {
    welcomeTitle: "Murmelo'ya hoş geldin",
    welcomeText:
      'Murmelo, konuşurken sesinin ne kadar yüksek olduğunu gerçek zamanlı ölçer; ses düzeyinin farkına varmana ve onu kontrol etmene yardım eder — konuşma terapisi ve davranış bilimi araştırmalarına dayanır.',
    featureCalibration: 'Kişisel kalibrasyon',
    featureCalibrationDesc: 'doğal sesinden örnek alıp genel bir sayı yerine sana özel bir sınır belirleriz',
    featureZones: 'Uyarlanan bölgeler',
    featureZonesDesc:
      'renklerle ayrılmış beş bölge (Sessiz, Kısık, İyi, Yüksek, Çok yüksek) sınırına göre ölçeklenir, böylece geri bildirim hep anlamlı olur',
    featureAlerts: 'Kademeli uyarılar',
    featureAlertsDesc:
      'sesin ne kadar uzun süre çok yüksek kalırsa görsel işaret o kadar güçlenir — güçlenmeden önce kendini düzeltmeye zamanın olur',
    featureCooldown: 'Soğuma süreleri',
    featureCooldownDesc:
      'ani bir yükselişten sonra uyarılar 10 saniye durur; böylece uyarılara alışıp duyarsızlaşmadan toparlanabilirsin',
    featureStreaks: 'Seri takibi',
    featureStreaksDesc:
      'İyi bölgesinde kesintisiz geçen süre, alışkanlığı pekiştiren dönüm noktası sesleriyle ödüllendirilir',
    featureScoring: 'Oturum puanı',
    featureScoringDesc:
      'her oturum, ideal aralıkta ne kadar zaman geçirdiğine göre 0-100 arası bir puan alır; oturumlar boyunca eğilim de takip edilir',
    next: 'İleri',
    skipSetup: 'Kurulumu atla',
    howTitle: 'Kalibrasyon nasıl çalışır',
    howText1:
      'Sen normal, rahat bir ses düzeyinde konuşurken mikrofonunu <strong>10 saniye</strong> boyunca dinleyeceğiz.',
    howText2:
      "Sınırın, örneklerinin <strong>90. yüzdelik</strong> değerine ayarlanır — doğal konuşurken zamanın yalnızca %10'unda aştığın düzey. Bu yaklaşım (ISO 9612 gürültü değerlendirmesinden) sabit bir pay eklemek yerine senin ses dinamiklerine uyum sağlar.",
    howInstruction:
      'Normalde nasıl konuşuyorsan öyle konuş — biriyle sohbet et, bir şey sesli oku ya da sesli say. Sadece doğal ol.',
    warmupTitle: 'Ses ısınması',
    warmupText:
      'Kalibrasyondan önce kısa bir nefes egzersizi yapalım. Diyafram nefesi boğazdaki gerginliği azaltır ve sesin için rahat bir başlangıç noktası oluşturur (Brennik 1997, Vostrand-Ely 2008).',
    setManually: 'Elle ayarla',
    listeningTitle: 'Normal konuş…',
    listeningHint:
      'Normalde nasıl konuşuyorsan öyle konuş. Bir şey sesli oku ya da sesli say — hangisi doğal geliyorsa.',
    completeTitle: 'Kalibrasyon tamamlandı',
    avgLevel: 'Ortalama düzeyin',
    suggestedLimit: 'Önerilen sınır',
    completeText:
      "Sınırın, doğal konuşma aralığının <strong>90. yüzdelik</strong> değerine ayarlandı — onu zamanın yalnızca %10'unda aştın, yani gerçek ses dinamiklerine uyuyor.",
    useSetting: 'Bu ayarı kullan',
    redo: 'Tekrarla',
  },
  summary: {
    title: 'Oturum özeti',
    targetHit: 'Hedefe ulaştın! Zamanın <strong>%{{percent}}</strong> kadarı İyi bölgesinde geçti.',
    targetMiss:
      'Hedef: zamanın en az %80 kadarını İyi/Kısık bölgesinde geçirmek. Senin oranın: <strong>%{{percent}}</strong>.',
    goalText:
      'Art arda 3 oturumda 70+ puan aldın! Kendine meydan okumaya hazır mısın? Sınırını <strong>{{threshold}}</strong> değerine indir.',
    acceptChallenge: 'Meydan okumayı kabul et',
    newSession: 'Yeni oturum',
    done: 'Bitti',
    copyResults: 'Sonuçları kopyala',
    copied: 'Kopyalandı!',
    vsLast: 'öncekine göre',
    adjustThreshold: 'Sınır: {{value}} — ayarlamak için kaydır',
    tipTooLoudHigh:
      'ÇOK YÜKSEK bölgesinde epey zaman geçirdin. Mikrofonunu yaklaştırmayı dene; böylece daha yumuşak konuşsan da sesin net duyulur.',
    tipFrequentSpikes:
      'Ortalama düzeyin iyi ama sık sık ani yükselişler var. Sesini dengede tutmaya odaklan — yoğunluğun arttığını hissettiğinde dur ve toparlan.',
    tipMostlySilent:
      'Bu oturumun çoğu sessiz geçti. En iyi sonuç için baştan sona doğal konuş; böylece Murmelo sana anlamlı geri bildirim verebilir.',
    tipShortStreaks:
      'Sık sık İYİ bölgesine giriyorsun ama orada uzun süre kalamıyorsun. Sabit bir düzey tutturmak için omuzlarını gevşet ve diyaframından nefes al.',
    tipGreatSession:
      'Harika kontrol! Baştan sona dengeli ve sağlıklı bir ses düzeyi korudun. Bu alışkanlığı sürdür, zamanla doğal hâle gelecek.',
    tipDefault: 'İYİ bölgesinde daha uzun süre kalmaya odaklan. İstikrar, mükemmellikten daha önemlidir.',
    excellent: 'Mükemmel',
    great: 'Harika',
    good: 'İyi',
    needsWork: 'Geliştirilmeli',
    keepPracticing: 'Çalışmaya devam',
  },
  sponsor: {
    recommended: 'Önerilen',
    learnMore: 'Daha fazla bilgi',
    visit: 'Ziyaret et',
    dismiss: 'Kapat',
  },
  history: {
    title: 'Oturum geçmişi',
    sessions: '{{count}} oturum',
    improving: 'İyileşiyor',
    declining: 'Geriliyor',
    stable: 'Sabit',
    avg: 'Ort.: {{value}}',
    showAll: 'Tümünü göster',
    hide: 'Gizle',
    score: 'Puan',
    duration: 'Süre',
    bestStreak: 'En iyi seri',
    threshold: 'Sınır',
  },
  timeline: {
    title: 'Dakika dakika',
    summary: 'Oturum akışı, {{duration}}, çoğunlukla {{zone}}.',
    tooLoud: '{{count}} dakika boyunca çok yüksek.',
    tooLoud_other: '{{count}} dakika boyunca çok yüksek.',
    neverTooLoud: 'Hiç çok yüksek olmadı.',
    column: '{{from}}–{{to}}: {{zones}}',
    minutes: '{{value}} dk',
    hours: '{{value}} sa',
    open: 'Bu oturumun akışını göster',
  },
  export: {
    csv: 'CSV dışa aktar',
    tooltip: 'Oturum geçmişini CSV dosyası olarak indir',
  },
  privacy: {
    link: 'Gizlilik',
    title: 'Gizlilik politikası',
    audioTitle: 'Ses işleme',
    audioText:
      "Murmelo mikrofon sesini tamamen kendi cihazında işler. Ses verileri gerçek zamanlı olarak Murmelo'nun kendisi tarafından analiz edilir; asla kaydedilmez, saklanmaz veya iletilmez. Hiçbir ses bilgisayarından dışarı çıkmaz.",
    dataTitle: 'Veri depolama',
    dataText:
      'Oturum puanları ve ayarlar, localStorage ve işletim sisteminin yapılandırma klasörü kullanılarak cihazında yerel olarak saklanır. Bu veriler asla herhangi bir sunucuya yüklenmez. Tarayıcı verilerini temizleyerek ya da yapılandırma dosyasını silerek onları istediğin zaman silebilirsin.',
    networkTitle: 'Ağ erişimi',
    networkText:
      'Murmelo internete yalnızca uygulama güncellemelerini denetlemek ve ürün önerileri listesini yüklemek için bağlanır. Hiçbir telemetri, analiz veya kullanım verisi toplanmaz ya da iletilmez.',
    sponsorsTitle: 'Sponsorlar ve satış ortaklığı bağlantıları',
    sponsorsText:
      'Murmelo, ses sağlığı ve ses ekipmanıyla ilgili markalardan ürün önerileri gösterir. Bazı bağlantılar satış ortaklığı takip parametreleri içerebilir. Bir öneriye tıkladığında bağlantı varsayılan tarayıcında açılır. Sponsorlarla hiçbir kişisel veri paylaşılmaz — yalnızca kendi raporlamamız için anonim tıklama sayıları cihazında yerel olarak saklanır.',
    rightsTitle: 'Hakların',
    rightsText:
      'Verilerin üzerinde tam kontrol sende. Tüm işlemler yerel olarak yapılır. Oturum geçmişini ve ayarlarını istediğin zaman silebilirsin. Hiçbir kişisel bilgiyi toplamıyor, paylaşmıyor veya satmıyoruz.',
    close: 'Kapat',
  },
  settings: {
    link: 'Ayarlar',
    title: 'Ayarlar',
    soundTitle: 'Sesli uyarılar',
    soundDesc:
      'Ses sınırını aştığında isteğe bağlı sesli işaretler: sesin çok yükseldiğinde hafif bir uyarı, normale döndüğünde hoş bir çınlama.',
    soundAlerts: 'Sesli uyarılar',
    miniTitle: 'Mini çubuk',
    miniPosition: 'Çubuk konumu',
    topRight: 'Sağ üst',
    topLeft: 'Sol üst',
    aboutTitle: 'Hakkında',
    version: 'Sürüm',
    shortcutsWayland:
      'Bu masaüstü oturumunda genel kısayollar kullanılamıyor: bu Wayland masaüstü genel kısayol portalı sunmuyor ve Wayland, başka bir pencere öndeyken bir uygulamanın tuşları dinlemesine izin vermez.',
    shortcutsXwayland:
      "Bu masaüstü oturumunda genel kısayollar kullanılamıyor: bu Wayland masaüstü genel kısayol portalı sunmuyor ve tuşları Murmelo'ya yalnızca penceresi öndeyken iletiyor.",
    shortcutsNoX11:
      'Bu masaüstü oturumunda genel kısayollar kullanılamıyor: bunlar için bir X11 masaüstü gerekir ve Murmelo birine ulaşamadı.',
    shortcutsPortalRefused: 'Bu masaüstü oturumunda genel kısayollar kullanılamıyor: masaüstü bunları reddetti.',
    shortcutsPortalCancelled:
      "Bu masaüstü oturumunda genel kısayollar kullanılamıyor: masaüstünün penceresinde onaylanmadılar. Yeniden sorulması için Murmelo'yu yeniden başlat.",
    shortcutsPortalClosed:
      "Bu masaüstü oturumunda genel kısayollar kullanılamıyor: masaüstü bunları sonlandırdı. Geri almak için Murmelo'yu yeniden başlat.",
    shortcutsTitle: 'Genel kısayollar',
    shortcutToggle: 'Oturumu başlat veya durdur',
    shortcutMini: 'Mini modu aç/kapat',
    shortcutUnset: 'Atanmadı',
    shortcutsChange: 'Değiştir…',
    shortcutsChangeError: 'Masaüstü kendi kısayol ayarlarını açamadı.',
    startupTitle: 'Başlangıç',
    startAtLogin: "Oturum açınca Murmelo'yu başlat",
    startAtLoginDesc: 'Oturum açılınca başlayan Murmelo, sen açana kadar sistem tepsisinde bekler.',
    startAtLoginError: 'Oturum açılışında başlatma ayarı değiştirilemedi.',
    autoSessionTitle: 'Otomatik oturumlar',
    autoSession: 'Başka bir uygulama mikrofonu kullanınca oturum başlat',
    autoSessionDesc:
      'Murmelo hangi uygulamaların mikrofon açtığını (bir arama, sesli sohbet, yayın) görür ve onlar kullandığı sürece ölçer; sonuncusu durduktan on saniye sonrasına kadar. Yalnızca bir uygulamanın kayıt yaptığını görür, ne kaydettiğini asla: hiçbir şey kaydedilmez.',
    autoSessionUnavailable:
      'Burada kullanılamıyor: ses sunucusu hangi uygulamaların mikrofonu kullandığını bildirmiyor.',
    language: 'Dil',
    languageSystem: 'Sistem',
  },
  tray: {
    tooltip: '{{zone}} · {{time}} · sınır {{limit}}',
    pausedTooltip: 'DURAKLATILDI · {{time}} · sınır {{limit}}',
  },
  host: {
    open: 'Aç',
    quit: 'Çık',
    windowStopped: '{{name}} penceresi kısa sürede iki kez çalışmayı durdurdu.',
    reload: 'Yeniden yükle',
  },
};
