// Brings a window's document back after its render process died.
#include "render_recovery.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWebEnginePage>

namespace shell {

RenderRecovery::RenderRecovery(std::function<void()> restore, QWidget* window)
    : QObject(window), restore_(std::move(restore)), window_(window) {}

void RenderRecovery::watch(QWebEnginePage* page) {
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) { on_terminated(status); });
}

void RenderRecovery::on_terminated(int status) {
    if (status == QWebEnginePage::NormalTerminationStatus)
        return;
    const bool again = crashed_before_ && !recent_crash_.hasExpired();
    crashed_before_ = true;
    recent_crash_.setRemainingTime(kCrashWindowMs);
    if (!again) {
        // The signal comes while Chromium still tears the old process down; restore from a fresh turn.
        QTimer::singleShot(0, this, [this] { restore_(); });
        return;
    }
    if (message_)
        return;
    const QString name = QGuiApplication::applicationDisplayName();
    message_ = new QMessageBox(QMessageBox::Warning, name, tr(kStoppedText).arg(name), QMessageBox::NoButton,
                               window_);
    // A translated text is shown as it is written, never read as markup.
    message_->setTextFormat(Qt::PlainText);
    QPushButton* reload_button = message_->addButton(tr(kReloadText), QMessageBox::AcceptRole);
    message_->setDefaultButton(reload_button);
    message_->setEscapeButton(reload_button);
    message_->setAttribute(Qt::WA_DeleteOnClose);
    // Whatever ends the message (the button, Escape, its close box) brings the document back; there is
    // nothing else to show in the window.
    connect(message_, &QMessageBox::finished, this, [this] { restore_(); });
    message_->open();
}

} // namespace shell
