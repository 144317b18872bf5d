// Brings a window's document back after its render process died, without looping on a document that
// keeps crashing.
#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <functional>

class QMessageBox;
class QWebEnginePage;
class QWidget;

namespace shell {

class RenderRecovery : public QObject {
public:
    // A second death within this time asks the user instead of reloading.
    static constexpr int kCrashWindowMs = 30'000;
    // The message's texts as the shell writes them, "%1" the application's name; an installed translator
    // may answer them in the user's language.
    static constexpr const char* kStoppedText = "%1's window stopped working twice in a short time.";
    static constexpr const char* kReloadText = "Reload";

    // restore puts a fresh page with the document into the window; window parents the message.
    RenderRecovery(std::function<void()> restore, QWidget* window);

    // Watches the window's current page.
    void watch(QWebEnginePage* page);

private:
    void on_terminated(int status);

    std::function<void()> restore_;
    QPointer<QWidget> window_;
    QPointer<QMessageBox> message_;
    QDeadlineTimer recent_crash_{QDeadlineTimer::Forever};
    bool crashed_before_ = false;
};

} // namespace shell
