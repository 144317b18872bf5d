// One running instance per user: a lock file beside the web profile and a local socket through which
// a second launch asks the first one to show its window.
#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;

namespace shell {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Primary,   // this process runs the application
        HandedOver // another instance runs and was asked to show itself: exit 0
    };

    // lock_dir holds the lock file; the socket name is derived from it so every profile has its own.
    explicit SingleInstance(const QString& lock_dir);
    ~SingleInstance() override;

    // Waits while a previous instance is still shutting down (a restart); fails after a time-out when
    // the running instance does not answer.
    Outcome acquire(const std::function<void()>& on_activate);

    // From now on a new launch waits for this process to exit instead of asking it to show itself.
    void set_quitting() { quitting_ = true; }

    static QString socket_name(const QString& lock_dir);

private:
    enum class Answer { Shown, Quitting, NoAnswer };
    Answer ask_running_instance() const;
    void listen(const std::function<void()>& on_activate);

    QString lock_dir_;
    QLockFile lock_;
    QLocalServer* server_ = nullptr;
    bool quitting_ = false;
};

} // namespace shell
