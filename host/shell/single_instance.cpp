// One running instance per user.
#include "single_instance.h"

#include "fatal.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#if !defined(Q_OS_WIN)
#include <unistd.h>
#endif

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

#if !defined(Q_OS_WIN)
namespace {

// A folder only this user can enter: owned by the user, no access for the group or others.
bool private_to_user(const QString& path) {
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    const QFileInfo info(path);
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                        QFile::WriteOther | QFile::ExeOther;
    return info.isDir() && !info.isSymLink() && info.ownerId() == ::geteuid() &&
           (info.permissions() & others) == 0;
}

// Where the channel's socket lives: the session's runtime folder, else a private folder under the
// user's own data folder. Never the shared temporary folder (Qt's own fallback for a missing runtime
// folder), where another user could create the name first and answer in this instance's place.
QString channel_dir(const QString& lock_dir) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (private_to_user(runtime))
        return runtime;
    const QString own = QDir(lock_dir).absoluteFilePath("run");
    const auto owner_only = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    if (!QDir().mkdir(own, owner_only))
        QFile::setPermissions(own, owner_only); // made earlier, perhaps by an older version
    return own;
}

} // namespace
#endif

QString SingleInstance::socket_name(const QString& lock_dir) {
    const QByteArray digest =
        QCryptographicHash::hash(QDir(lock_dir).absolutePath().toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    const QString name = "instance-" + QString::fromLatin1(digest);
#if defined(Q_OS_WIN)
    // A named pipe: the server's user access option keeps other users out.
    return name;
#else
    return QDir(channel_dir(lock_dir)).filePath(name);
#endif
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
            base::fatal("cannot create the instance lock in " + lock_dir_.toStdString());
        const Answer answer = ask_running_instance();
        if (answer == Answer::Shown)
            return Outcome::HandedOver;
        if (deadline.hasExpired())
            base::fatal("another instance is running but does not answer");
        QThread::msleep(100);
    }
}

} // namespace shell
