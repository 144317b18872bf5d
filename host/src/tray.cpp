// The tray icon with its looks and its menu, the wait for a tray at a start in the tray, and a close of the
// main window that hides it while a tray can bring it back.
#include "tray.h"

#include "host_texts.h"
#include "manifest.h"
#include "shell_app.h"
#include "shell_window.h"
#include "window_position_record.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>
#include <map>
#include <memory>

namespace murmelo::tray {

namespace {

const char* const kImage = ":/assets/icon.png";
const char* const kMiniModeScript = "window.__toggleMiniMode && window.__toggleMiniMode()";

QPointer<QSystemTrayIcon> tray_icon;
// How long a start in the tray waits for a tray host to appear before it shows the window.
constexpr int kTrayWaitMs = 5000;
constexpr int kTrayPollMs = 250;
// The sizes the icon is drawn at: tray hosts ask for 16 to 24 pixels, high-density ones for more.
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64};
// The mark's own dark face, which outlines the badges so they stand off any panel.
const QColor kOutline(0x15, 0x17, 0x1a);

commands::SetTrayStateArgs shown{commands::TrayLook::Idle, {}, {}, "Murmelo"};

std::string look_name(const commands::SetTrayStateArgs& s) {
    switch (s.look) {
    case commands::TrayLook::Idle:
        return "idle";
    case commands::TrayLook::Paused:
        return "paused";
    case commands::TrayLook::Metering:
        return s.zone;
    }
    return "idle";
}

// Metering: a ring in the zone's colour round the mark and a dot in the corner; too loud turns the dot into
// a warning triangle, so it reads without colour too. Paused: the mark dimmed under a pause badge.
QPixmap draw_look(const QPixmap& mark, const commands::SetTrayStateArgs& s, int size) {
    QPixmap out(size, size);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF full(0, 0, size, size);
    if (s.look == commands::TrayLook::Paused)
        p.setOpacity(0.45);
    p.drawPixmap(full, mark, QRectF(mark.rect()));
    p.setOpacity(1.0);
    if (s.look == commands::TrayLook::Idle)
        return out;

    const double badge = size * 0.55;
    const QRectF corner(size - badge, size - badge, badge, badge);
    const double outline = std::max(1.0, size * 0.06);
    if (s.look == commands::TrayLook::Paused) {
        p.setPen(QPen(kOutline, outline));
        p.setBrush(QColor(0xe0, 0xe0, 0xe0));
        p.drawEllipse(corner.adjusted(outline / 2, outline / 2, -outline / 2, -outline / 2));
        const double bar_w = badge * 0.16, bar_h = badge * 0.46;
        const QPointF c = corner.center();
        p.setPen(Qt::NoPen);
        p.setBrush(kOutline);
        p.drawRect(QRectF(c.x() - bar_w * 1.5, c.y() - bar_h / 2, bar_w, bar_h));
        p.drawRect(QRectF(c.x() + bar_w * 0.5, c.y() - bar_h / 2, bar_w, bar_h));
        return out;
    }

    const QColor color(QString::fromStdString(s.color));
    const double ring = std::max(1.5, size * 0.1);
    p.setPen(QPen(color, ring));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(full.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2), size * 0.22, size * 0.22);
    p.setPen(QPen(kOutline, outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(color);
    if (s.zone == "TOO_LOUD") {
        const QRectF t = corner.adjusted(-badge * 0.1, -badge * 0.15, 0, 0);
        QPainterPath triangle;
        triangle.moveTo(t.center().x(), t.top() + outline / 2);
        triangle.lineTo(t.right() - outline / 2, t.bottom() - outline / 2);
        triangle.lineTo(t.left() + outline / 2, t.bottom() - outline / 2);
        triangle.closeSubpath();
        p.drawPath(triangle);
        // The exclamation mark, drawn rather than typed so it needs no font.
        const double w = t.width() * 0.13;
        const double x = t.center().x() - w / 2;
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(x, t.top() + t.height() * 0.36, w, t.height() * 0.32));
        p.drawRect(QRectF(x, t.top() + t.height() * 0.74, w, w));
    } else {
        p.drawEllipse(corner.adjusted(outline / 2, outline / 2, -outline / 2, -outline / 2));
    }
    return out;
}

// The looks drawn so far; emptied at quit, while the application that owns their pixmaps still stands.
std::map<std::string, QIcon> icon_cache;

QIcon icon_for(const commands::SetTrayStateArgs& s) {
    auto& cache = icon_cache;
    const std::string key = look_name(s) + s.color;
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    // Seven looks in use; a document sending ever new colours must not grow the cache without end.
    if (cache.size() >= 32)
        cache.clear();
    const QPixmap mark(kImage);
    QIcon icon;
    for (int size : kIconSizes)
        icon.addPixmap(draw_look(
            mark.scaled(size * 2, size * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation), s, size));
    return cache.emplace(key, icon).first->second;
}

shell::ShellWindow* main_window(shell::ShellApp& app) {
    return app.window(QString::fromStdString(manifest::main_window().label));
}

// Only a tray that is there now can bring a hidden window back.
bool tray_can_restore() {
    return tray_icon && tray_icon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

void on_menu_item(shell::ShellApp& app, const QString& id) {
    if (id == "open") {
        if (shell::ShellWindow* w = main_window(app))
            w->bring_to_front();
    } else if (id == "mini_mode") {
        if (shell::ShellWindow* w = main_window(app)) {
            (void)w->show();
            w->view()->page()->runJavaScript(kMiniModeScript);
        }
    } else if (id == "quit") {
        app.exit(0);
    }
}

// The menu's items in the texts in use; an "&" in a text is shown, not taken for a mnemonic.
void label_menu(QMenu& menu) {
    const commands::SetHostTextsArgs& texts = host_texts::current();
    const std::pair<const char*, const std::string*> labels[] = {
        {"open", &texts.open}, {"mini_mode", &texts.mini_mode}, {"quit", &texts.quit}};
    for (const auto& [id, text] : labels)
        if (auto* action = menu.findChild<QAction*>(id, Qt::FindDirectChildrenOnly))
            action->setText(QString::fromStdString(*text).replace('&', "&&"));
}

// Qt's widgets (this menu, the shell's message) take ideographs from whatever font the system's locale
// prefers, often in another region's forms (Japanese ones for a Chinese text on an English desktop): the
// texts' own region's fonts come first after the application's font.
void apply_ideograph_fonts(const std::string& language) {
    static const QFont base = QApplication::font();
    QStringList families = base.families().isEmpty() ? QStringList{base.family()} : base.families();
    for (const std::string& family : host_texts::ideograph_families(language))
        families << QString::fromStdString(family);
    QFont font = base;
    font.setFamilies(families);
    if (QApplication::font().families() != families)
        QApplication::setFont(font);
}

} // namespace

Status setup_tray(shell::ShellApp& app) {
    const QPixmap image(kImage);
    if (image.isNull())
        return Status::fail("the tray image cannot be decoded");
    const QIcon icon(image);
    QApplication::setWindowIcon(icon);
    if (shell::ShellWindow* w = main_window(app))
        w->setWindowIcon(icon);

    // Drawn like the other looks, so the idle icon is the same before a session and after it.
    auto* tray = new QSystemTrayIcon(icon_for(shown));
    tray->setToolTip("Murmelo");
    auto* menu = new QMenu();
    // Both hold native widgets, which must go while the application object still stands: at quit, not
    // with the application's children after it.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [tray, menu] {
        delete tray;
        delete menu;
        icon_cache.clear();
    });
    for (const char* id : {"open", "mini_mode", "quit"}) {
        QAction* action = menu->addAction(QString());
        action->setObjectName(id);
        QObject::connect(action, &QAction::triggered, tray,
                         [&app, id = QString::fromUtf8(id)] { on_menu_item(app, id); });
    }
    label_menu(*menu);
    // The page's language, at once: the menu is relabelled whenever the page sends its texts.
    QPointer<QMenu> labelled(menu);
    host_texts::on_changed([labelled] {
        apply_ideograph_fonts(host_texts::current().language);
        if (labelled)
            label_menu(*labelled);
    });
    tray->setContextMenu(menu);
    QObject::connect(tray, &QSystemTrayIcon::activated, tray,
                     [&app](QSystemTrayIcon::ActivationReason reason) {
                         // The context click opens the menu; bringing the window forward then would take the
                         // menu's focus.
                         if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::MiddleClick)
                             return;
                         if (shell::ShellWindow* w = main_window(app))
                             w->bring_to_front();
                     });
    // Shown even without a tray host: the icon appears when one starts later.
    tray->show();
    tray_icon = tray;
    return Status::ok();
}

void show_state(const commands::SetTrayStateArgs& state) {
    const bool new_look = look_name(state) != look_name(shown) || state.color != shown.color;
    const bool new_tip = state.tooltip != shown.tooltip;
    shown = state;
    if (!tray_icon)
        return;
    // The tooltip follows the clock every second; the icon is drawn anew only when the look changes.
    if (new_look)
        tray_icon->setIcon(icon_for(state));
    if (new_tip)
        tray_icon->setToolTip(QString::fromStdString(state.tooltip));
}

std::pair<std::string, std::string> shown_state() {
    return {look_name(shown), tray_icon ? tray_icon->toolTip().toStdString() : std::string()};
}

void hide_on_close(shell::ShellWindow& main_window) {
    shell::ShellWindow* window = &main_window;
    window->set_close_filter([window] {
        window_position::store_at_close(*window);
        // Without a tray a hidden window could never be reached again: then the close ends the application.
        if (!tray_can_restore())
            return false;
        window->hide();
        return true;
    });
}

void keep_hidden_in_tray(shell::ShellWindow& main_window) {
    if (tray_can_restore())
        return;
    QPointer<shell::ShellWindow> window(&main_window);
    auto* timer = new QTimer(&main_window);
    timer->setInterval(kTrayPollMs);
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [window, timer, waited] {
        *waited += kTrayPollMs;
        if (!window || tray_can_restore()) {
            timer->deleteLater();
            return;
        }
        if (*waited >= kTrayWaitMs) {
            timer->deleteLater();
            // Shown once only: a window the user opened meanwhile is left as it is.
            if (!window->isVisible())
                (void)window->show();
        }
    });
    timer->start();
}

} // namespace murmelo::tray
