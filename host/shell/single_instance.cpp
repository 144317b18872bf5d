// One running instance per user.
#include "single_instance.h"

#include "fatal.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace shell {

namespace {
constexpr int kWaitForPreviousMs = 15000;
constexpr int kAnswerTimeoutMs = 3000;
} // namespace

SingleInstance::SingleInstance(const QString& lock_dir)
    : lock_dir_(lock_dir), lock_(QDir(lock_dir).filePath("instance.lock")) {
    // Age alone never makes the lock stale, only a dead owner does.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socket_name(const QString& lock_dir) {
    const QByteArray digest =
        QCryptographicHash::hash(QDir(lock_dir).absolutePath().toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // A full path keeps the socket in the user's own runtime folder rather than a shared temp folder.
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && runtime.startsWith('/'))
        return QDir(runtime).filePath("instance-" + QString::fromLatin1(digest));
    return "instance-" + QString::fromLatin1(digest);
}

SingleInstance::Answer SingleInstance::ask_running_instance() const {
    QLocalSocket socket;
    socket.connectToServer(socket_name(lock_dir_));
    if (!socket.waitForConnected(kAnswerTimeoutMs))
        return Answer::NoAnswer;
    socket.write("show\n");
    socket.flush();
    QDeadlineTimer deadline(kAnswerTimeoutMs);
    while (!socket.canReadLine() && !deadline.hasExpired()) {
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
    }
    const QByteArray answer = socket.readLine().trimmed();
    if (answer == "shown")
        return Answer::Shown;
    if (answer == "quitting")
        return Answer::Quitting;
    return Answer::NoAnswer;
}

void SingleInstance::listen(const std::function<void()>& on_activate) {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = socket_name(lock_dir_);
    // Holding the lock proves any socket left under this name belongs to a dead instance.
    QLocalServer::removeServer(name);
    if (!server_->listen(name))
        return; // Without the socket a second launch times out instead of showing this window.
    connect(server_, &QLocalServer::newConnection, this, [this, on_activate] {
        while (QLocalSocket* peer = server_->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer, on_activate] {
                if (!peer->canReadLine())
                    return;
                const QByteArray request = peer->readLine().trimmed();
                if (quitting_) {
                    peer->write("quitting\n");
                } else if (request == "show") {
                    on_activate();
                    peer->write("shown\n");
                }
                peer->flush();
                peer->disconnectFromServer();
            });
        }
    });
}

SingleInstance::Outcome SingleInstance::acquire(const std::function<void()>& on_activate) {
    QDir().mkpath(lock_dir_);
    QDeadlineTimer deadline(kWaitForPreviousMs);
    while (true) {
        if (lock_.tryLock(0)) {
            listen(on_activate);
            return Outcome::Primary;
        }
        if (lock_.error() == QLockFile::PermissionError || lock_.error() == QLockFile::UnknownError)
            murmelo::fatal("cannot create the instance lock in " + lock_dir_.toStdString());
        const Answer answer = ask_running_instance();
        if (answer == Answer::Shown)
            return Outcome::HandedOver;
        if (deadline.hasExpired())
            murmelo::fatal("another instance is running but does not answer");
        QThread::msleep(100);
    }
}

} // namespace shell
