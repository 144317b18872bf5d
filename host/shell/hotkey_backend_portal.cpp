// System-wide shortcuts through org.freedesktop.portal.GlobalShortcuts: one portal session per run, the
// set bound once in it, Activated and Deactivated read back as presses and releases. The portal answers
// each call later on a Request object, so every call listens on the path it will answer on first.
#include "hotkey_backend_portal.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <deque>
#include <map>
#include <set>

namespace shell::portal {

// One shortcut as the portal's a(sa{sv}) carries it: its id and its properties ("description",
// "preferred_trigger" asked; "trigger_description" answered).
struct Shortcut {
    QString id;
    QVariantMap properties;
};
using Shortcuts = QList<Shortcut>;

QDBusArgument& operator<<(QDBusArgument& a, const Shortcut& s) {
    a.beginStructure();
    a << s.id << s.properties;
    a.endStructure();
    return a;
}

const QDBusArgument& operator>>(const QDBusArgument& a, Shortcut& s) {
    a.beginStructure();
    a >> s.id >> s.properties;
    a.endStructure();
    return a;
}

} // namespace shell::portal

Q_DECLARE_METATYPE(shell::portal::Shortcut)
Q_DECLARE_METATYPE(shell::portal::Shortcuts)

namespace shell::portal {

using base::Status;

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kSession = QStringLiteral("org.freedesktop.portal.Session");
const QString kRegistry = QStringLiteral("org.freedesktop.host.portal.Registry");

// Request::Response codes.
constexpr uint kSuccess = 0;
constexpr uint kCancelled = 1;

Shortcuts shortcuts_in(const QVariant& value) {
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<Shortcuts>(value.value<QDBusArgument>());
    return value.value<Shortcuts>();
}

// A token may hold only letters, digits and underscores.
QString token_from(const QString& text) {
    QString out;
    for (QChar c : text)
        out += c.isLetterOrNumber() && c.unicode() < 128 ? c : QChar('_');
    return out.isEmpty() ? QStringLiteral("app") : out;
}

} // namespace

// Waits for one Request's Response, on the path predicted before the call, or on the one the call returns
// when an older portal chose another.
class PendingRequest : public QObject {
    Q_OBJECT
public:
    using Answer = std::function<void(uint response, const QVariantMap& results)>;

    PendingRequest(QDBusConnection bus, const QString& path, Answer answer, QObject* parent)
        : QObject(parent), bus_(std::move(bus)), answer_(std::move(answer)) {
        listen(path);
    }

    void moved_to(const QString& path) {
        if (path == path_ || done_)
            return;
        unlisten();
        listen(path);
    }

    void fail(uint response) { finish(response, {}); }

public slots:
    void on_response(uint response, const QVariantMap& results) { finish(response, results); }

private:
    void listen(const QString& path) {
        path_ = path;
        bus_.connect(kService, path_, kRequest, QStringLiteral("Response"), this,
                     SLOT(on_response(uint, QVariantMap)));
    }
    void unlisten() {
        bus_.disconnect(kService, path_, kRequest, QStringLiteral("Response"), this,
                        SLOT(on_response(uint, QVariantMap)));
    }
    void finish(uint response, const QVariantMap& results) {
        if (done_)
            return;
        done_ = true;
        unlisten();
        Answer answer = std::move(answer_);
        deleteLater();
        answer(response, results);
    }

    QDBusConnection bus_;
    Answer answer_;
    QString path_;
    bool done_ = false;
};

// A session-bus connection of the shortcuts' own: a newer portal takes an app's registered id only as the
// first call of its connection, and Qt asks the portal things of its own (6.8: the screenshot portal's
// version) on the shared one before the page has asked for any shortcut.
QDBusConnection own_session_bus() {
    static int count = 0;
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                         QStringLiteral("murmelo-shortcuts-%1").arg(++count));
}

class PortalBackend : public QObject, public HotKeyBackend {
    Q_OBJECT
public:
    PortalBackend(Listener listener, std::unique_ptr<HotKeyBackend> fallback)
        : bus_(own_session_bus()), listener_(std::move(listener)), fallback_(std::move(fallback)) {
        qDBusRegisterMetaType<Shortcut>();
        qDBusRegisterMetaType<Shortcuts>();
        const QString app_id = QGuiApplication::desktopFileName();
        session_token_ = token_from(app_id.isEmpty() ? QCoreApplication::applicationName() : app_id);
        if (!bus_.isConnected()) {
            use_fallback();
            return;
        }
        QString sender = bus_.baseService().mid(1);
        sender.replace('.', '_');
        sender_ = sender;
        // Newer portals (1.21 on) know an unsandboxed app only by the id it registers, which must come before
        // any other call; older ones have no registry and the call fails, which changes nothing.
        QDBusMessage reg =
            QDBusMessage::createMethodCall(kService, kPath, kRegistry, QStringLiteral("Register"));
        reg << app_id << QVariantMap{};
        on_reply(bus_.asyncCall(reg), [this](const QDBusMessage&) { probe_version(); });
    }

    // The connection stays until the app ends, so the session's Close still goes out.
    ~PortalBackend() override { close_session(); }

    Status grab(int id, const base::Accelerator& accelerator) override {
        if (fallback_active())
            return fallback_->grab(id, accelerator);
        // Only whole sets are bound here; a single grab is a set of one, answered later.
        grab_set({Request{id, accelerator, base::to_string(accelerator), base::to_string(accelerator)}}, {},
                 [](std::size_t, Status) {});
        return Status::ok();
    }

    void release(int id) override {
        if (fallback_active())
            return fallback_->release(id);
        // The session and its bindings stay: a document that registers the same set again (after a reload)
        // takes them back without the desktop asking the user again.
        if (auto it = active_.find(id); it != active_.end()) {
            down_.erase(it->second.name);
            active_.erase(it);
        }
    }

    void grab_set(const std::vector<Request>& set, const std::string& parent_window, SetDone done) override {
        when_probed([this, set, parent_window, done = std::move(done)]() mutable {
            if (fallback_active())
                return fallback_->grab_set(set, parent_window, std::move(done));
            queue([this, set, parent_window, done = std::move(done)]() mutable {
                bind(set, QString::fromStdString(parent_window), std::move(done));
            });
        });
    }

    void state(std::function<void(State)> answer) override {
        when_probed([this, answer = std::move(answer)]() mutable {
            // Without the portal, the platform's own reason holds: a Wayland desktop's.
            if (fallback_active())
                return fallback_->state(std::move(answer));
            State s;
            s.service = "portal";
            s.unavailable = refusal_;
            s.configurable = version_ >= 2 && !session_.isEmpty();
            for (const auto& [id, r] : active_)
                s.triggers[id] = triggers_.count(r.name) ? triggers_.at(r.name) : std::string();
            answer(std::move(s));
        });
    }

    void watch(std::function<void()> changed) override { changed_ = std::move(changed); }

    void configure(const std::string& parent_window, std::function<void(Status)> done) override {
        when_probed([this, parent_window, done = std::move(done)]() mutable {
            if (fallback_active() || version_ < 2 || session_.isEmpty())
                return HotKeyBackend::configure(parent_window, std::move(done));
            QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                               QStringLiteral("ConfigureShortcuts"));
            call << QVariant::fromValue(QDBusObjectPath(session_)) << QString::fromStdString(parent_window)
                 << QVariantMap{};
            on_reply(bus_.asyncCall(call), [done = std::move(done)](const QDBusMessage& reply) {
                if (reply.type() == QDBusMessage::ErrorMessage)
                    return done(Status::fail("the desktop did not open its shortcuts dialog: " +
                                             reply.errorMessage().toStdString()));
                done(Status::ok());
            });
        });
    }

public slots:
    void on_activated(const QDBusMessage& signal) { key(signal, true); }
    void on_deactivated(const QDBusMessage& signal) { key(signal, false); }

    void on_shortcuts_changed(const QDBusMessage& signal) {
        const QList<QVariant> args = signal.arguments();
        if (args.size() < 2 || args[0].value<QDBusObjectPath>().path() != session_)
            return;
        // The changed ones only: the others keep what they are bound to.
        for (const Shortcut& s : shortcuts_in(args[1]))
            triggers_[s.id.toStdString()] =
                s.properties.value("trigger_description").toString().toStdString();
        notify();
    }

private:
    // What the desktop says the session's shortcuts are bound to, in place of what it said before.
    void take_triggers(const QVariant& list) {
        triggers_.clear();
        for (const Shortcut& s : shortcuts_in(list))
            triggers_[s.id.toStdString()] =
                s.properties.value("trigger_description").toString().toStdString();
    }

    // Runs `then` with the reply once it comes, unless this backend has gone by then.
    void on_reply(const QDBusPendingCall& call, std::function<void(const QDBusMessage&)> then) {
        auto* watcher = new QDBusPendingCallWatcher(call, this);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this,
                         [then = std::move(then)](QDBusPendingCallWatcher* w) {
                             w->deleteLater();
                             then(w->reply());
                         });
    }

    void probe_version() {
        QDBusMessage get = QDBusMessage::createMethodCall(
            kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << kInterface << QStringLiteral("version");
        on_reply(bus_.asyncCall(get), [this](const QDBusMessage& reply) {
            const QList<QVariant> args = reply.arguments();
            if (reply.type() == QDBusMessage::ReplyMessage && !args.isEmpty())
                version_ = args[0].value<QDBusVariant>().variant().toUInt();
            if (version_ == 0)
                return use_fallback();
            bus_.connect(kService, kPath, kInterface, QStringLiteral("Activated"), this,
                         SLOT(on_activated(QDBusMessage)));
            bus_.connect(kService, kPath, kInterface, QStringLiteral("Deactivated"), this,
                         SLOT(on_deactivated(QDBusMessage)));
            bus_.connect(kService, kPath, kInterface, QStringLiteral("ShortcutsChanged"), this,
                         SLOT(on_shortcuts_changed(QDBusMessage)));
            // A portal that goes away (it crashed, the session restarts it) takes the session with it.
            auto* vanished =
                new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForUnregistration, this);
            QObject::connect(vanished, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
                if (!session_.isEmpty())
                    on_closed();
            });
            probed();
        });
    }

    void use_fallback() {
        use_fallback_ = true;
        probed();
    }

    void probed() {
        probed_ = true;
        auto waiting = std::move(waiting_);
        for (auto& run : waiting)
            run();
    }

    bool fallback_active() const { return probed_ && use_fallback_; }

    void when_probed(std::function<void()> run) {
        if (probed_)
            return run();
        waiting_.push_back(std::move(run));
    }

    // One portal exchange at a time: a second set waits until the first is bound or refused.
    void queue(std::function<void()> run) {
        queued_.push_back(std::move(run));
        if (!busy_)
            next();
    }
    void next() {
        if (queued_.empty()) {
            busy_ = false;
            return;
        }
        busy_ = true;
        auto run = std::move(queued_.front());
        queued_.pop_front();
        run();
    }
    void finished() {
        QMetaObject::invokeMethod(
            this, [this] { next(); }, Qt::QueuedConnection);
    }

    void bind(const std::vector<Request>& set, const QString& parent, SetDone done) {
        // A session binds its shortcuts once: what it must hold is those still taken and the new set.
        std::vector<Request> all;
        for (const auto& [id, r] : active_)
            all.push_back(r);
        all.insert(all.end(), set.begin(), set.end());
        // The same as the session already holds (a reloaded page's): take them back as they are.
        bool same = !session_.isEmpty() && all.size() == bound_.size();
        for (const Request& r : all)
            same = same && bound_.count(r.name) && bound_.at(r.name) == r.accelerator;
        if (same) {
            for (const Request& r : set)
                active_[r.id] = r;
            done(set.size(), Status::ok());
            notify();
            return finished();
        }
        // The old session goes first: the new one takes its fixed token, and with it its path.
        close_session([this, set, all, parent, done] { create_and_bind(set, all, parent, done); });
    }

    // A new session holding `all`, of which `set` is what this call asked for.
    void create_and_bind(const std::vector<Request>& set, const std::vector<Request>& all,
                         const QString& parent, const SetDone& done) {
        Shortcuts shortcuts;
        for (const Request& r : all)
            shortcuts.push_back(Shortcut{
                QString::fromStdString(r.name),
                {{"description", QString::fromStdString(r.description)},
                 {"preferred_trigger", QString::fromStdString(base::to_shortcuts_trigger(r.accelerator))}}});
        // The fixed session token is what some desktops (KDE) keep the user's bindings under, so they hold
        // across restarts; Plasma before 6.1 takes the shortcuts only from this `shortcuts` option, later
        // desktops only from BindShortcuts, so both carry them.
        QVariantMap options{{"session_handle_token", session_token_},
                            {"shortcuts", QVariant::fromValue(shortcuts)}};
        const auto fail = [this, done](uint response, const std::string& detail) {
            refusal_ = response == kCancelled ? "portal_cancelled" : "portal_refused";
            close_session();
            done(0, Status::fail(response == kCancelled
                                     ? "global shortcuts were not confirmed in the desktop's dialog"
                                     : "the desktop refused the global shortcuts" +
                                           (detail.empty() ? std::string() : ": " + detail)));
            notify();
            finished();
        };
        call_with_request(
            QStringLiteral("CreateSession"), {}, options,
            [this, set, all, parent, shortcuts, done, fail](uint response, const QVariantMap& results,
                                                            std::string error) {
                if (response != kSuccess)
                    return fail(response, error);
                // A string in older portals, an object path in newer ones.
                const QVariant value = results.value("session_handle");
                const QString handle = value.metaType() == QMetaType::fromType<QDBusObjectPath>()
                                           ? value.value<QDBusObjectPath>().path()
                                           : value.toString();
                session_ = handle.isEmpty() ? session_path() : handle;
                // Plasma before 6.1 answers with the session's shortcuts already here.
                take_triggers(results.value("shortcuts"));
                bus_.connect(kService, session_, kSession, QStringLiteral("Closed"), this, SLOT(on_closed()));
                call_with_request(
                    QStringLiteral("BindShortcuts"),
                    {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(shortcuts), parent},
                    {},
                    [this, set, all, done, fail](uint response, const QVariantMap& results,
                                                 std::string error) {
                        if (response != kSuccess)
                            return fail(response, error);
                        refusal_.reset();
                        if (results.contains("shortcuts"))
                            take_triggers(results.value("shortcuts"));
                        bound_.clear();
                        for (const Request& r : all)
                            bound_[r.name] = r.accelerator;
                        for (const Request& r : set)
                            active_[r.id] = r;
                        done(set.size(), Status::ok());
                        notify();
                        finished();
                    });
            });
    }

    QString session_path() const { return kPath + "/session/" + sender_ + "/" + session_token_; }

    // Calls one of the interface's request methods: `args`, then an options vardict with a fresh
    // handle_token laid over `options`. Answers the Response, or 2 with the error when the call itself fails.
    void call_with_request(const QString& method, QList<QVariant> args, QVariantMap options,
                           std::function<void(uint, const QVariantMap&, std::string)> answer) {
        const QString token = QStringLiteral("%1_%2").arg(session_token_).arg(++requests_);
        options.insert("handle_token", token);
        auto error = std::make_shared<std::string>();
        auto* request = new PendingRequest(
            bus_, kPath + "/request/" + sender_ + "/" + token,
            [answer, error](uint response, const QVariantMap& results) { answer(response, results, *error); },
            this);
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
        args.push_back(options);
        call.setArguments(args);
        QPointer<PendingRequest> guard(request);
        on_reply(bus_.asyncCall(call), [guard, error](const QDBusMessage& reply) {
            if (!guard)
                return;
            if (reply.type() == QDBusMessage::ErrorMessage) {
                *error = reply.errorMessage().toStdString();
                return guard->fail(2);
            }
            if (!reply.arguments().isEmpty())
                guard->moved_to(reply.arguments()[0].value<QDBusObjectPath>().path());
        });
    }

    // Ends the session; `then` runs once the portal has let it go (at once when there is none).
    void close_session(std::function<void()> then = nullptr) {
        if (session_.isEmpty()) {
            if (then)
                then();
            return;
        }
        bus_.disconnect(kService, session_, kSession, QStringLiteral("Closed"), this, SLOT(on_closed()));
        const QDBusPendingCall closing = bus_.asyncCall(
            QDBusMessage::createMethodCall(kService, session_, kSession, QStringLiteral("Close")));
        if (then)
            on_reply(closing, [then = std::move(then)](const QDBusMessage&) { then(); });
        session_.clear();
        bound_.clear();
        triggers_.clear();
        down_.clear();
    }

    void key(const QDBusMessage& signal, bool pressed) {
        const QList<QVariant> args = signal.arguments();
        if (args.size() < 2 || session_.isEmpty() || args[0].value<QDBusObjectPath>().path() != session_)
            return;
        const std::string name = args[1].toString().toStdString();
        for (const auto& [id, r] : active_) {
            if (r.name != name)
                continue;
            // Some desktops send no Deactivated: a second activation is a new press all the same.
            if (pressed && down_.count(name))
                listener_(id, false);
            if (pressed)
                down_.insert(name);
            else
                down_.erase(name);
            listener_(id, pressed);
        }
    }

    void notify() {
        if (changed_)
            changed_();
    }

private slots:
    void on_closed() {
        // The desktop ended the session (its portal went away, the user revoked it): the shortcuts are gone
        // until the next start, and the settings say so.
        bus_.disconnect(kService, session_, kSession, QStringLiteral("Closed"), this, SLOT(on_closed()));
        session_.clear();
        bound_.clear();
        triggers_.clear();
        down_.clear();
        active_.clear();
        refusal_ = "portal_closed";
        notify();
    }

private:
    QDBusConnection bus_;
    Listener listener_;
    std::unique_ptr<HotKeyBackend> fallback_;
    QString sender_;
    QString session_token_;
    QString session_;
    uint version_ = 0;
    int requests_ = 0;
    bool probed_ = false;
    bool use_fallback_ = false;
    bool busy_ = false;
    std::vector<std::function<void()>> waiting_;
    std::deque<std::function<void()>> queued_;
    std::map<std::string, base::Accelerator> bound_; // what the session was bound with, by shortcut id
    std::map<std::string, std::string> triggers_;    // what the desktop says each is bound to
    std::map<int, Request> active_;                  // registration id -> shortcut id
    std::set<std::string> down_;
    std::optional<std::string> refusal_;
    std::function<void()> changed_;
};

} // namespace shell::portal

namespace shell {

std::unique_ptr<HotKeyBackend> make_portal_hotkey_backend(HotKeyBackend::Listener listener,
                                                          std::unique_ptr<HotKeyBackend> fallback) {
    return std::make_unique<portal::PortalBackend>(std::move(listener), std::move(fallback));
}

} // namespace shell

#include "hotkey_backend_portal.moc"
