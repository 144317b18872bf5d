// The update facility's work: check, download, verify, install.
#include "updater.h"

#include "bundle_install.h"
#include "minisign.h"
#include "trusted_comment.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace murmelo::update {

namespace {

// The system's proxy settings for the updater's requests alone; the rest of the application keeps its own.
class SystemProxies : public QNetworkProxyFactory {
public:
    // Qt asks this for a request's proxies. The unqualified call reaches the static function
    // inherited from QNetworkProxyFactory, which reads the platform's settings for that query.
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
        return systemProxyForQuery(query);
    }
};

// Call this straight after the failed operation: QFile keeps just its latest error, so a later
// call on the same file could change the text.
std::string unreadable_download(const QFile& file) {
    return "cannot read the update download: " + file.errorString().toStdString();
}

std::string unwritable_download(const QFile& file) {
    return "cannot write the update download: " + file.errorString().toStdString();
}

// Gives 0 while no HTTP status has arrived, since an unset attribute converts to 0. The callers
// read 0 as "no answer from the server", apart from any real status.
int status_of(QNetworkReply* reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// What Qt may hold of an answer before it is read: the rest waits in the socket.
constexpr qint64 kReadBufferBytes = 256 * 1024;

// Gives up a request that has received nothing for `limit_ms`, whatever its total length: any arrival
// restarts the clock, so a slow transfer that keeps moving goes on. `failure` gets the reason.
void give_up_when_silent(QNetworkReply* reply, int limit_ms, std::shared_ptr<std::string> failure,
                         std::string what) {
    // The reply owns the timer, so the two go together and no timeout can reach a deleted reply.
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    timer->setInterval(limit_ms);
    // The reason goes in before abort(), because abort() makes the reply emit finished and the
    // handlers there read it. A reason already set stays. The seconds are rounded up: 1500 ms is
    // reported as 2 s and 200 ms as 1 s, not 0.
    QObject::connect(timer, &QTimer::timeout, reply, [reply, limit_ms, failure, what = std::move(what)] {
        if (failure->empty())
            *failure =
                what + " stalled: nothing arrived for " + std::to_string((limit_ms + 999) / 1000) + " s";
        reply->abort();
    });
    // qOverload<> picks the start() without arguments, which restarts the count with the interval
    // set above; the byte counts of downloadProgress are dropped.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, timer, qOverload<>(&QTimer::start));
    QObject::connect(reply, &QNetworkReply::downloadProgress, timer, qOverload<>(&QTimer::start));
    QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    // Started at once, so connecting and waiting for the first header count against the limit too.
    timer->start();
}

// Checks the downloaded file against the signature and the offer, then installs it. The file is mapped,
// not read into memory.
Status verify_and_install(const QString& path, const Offer& offer, const std::string& pubkey,
                          const Target& target, const std::filesystem::path& bundle) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Status::fail(unreadable_download(file));
    const qint64 size = file.size();
    // An empty file cannot be mapped, so it is passed on as an empty view for the signature check
    // to judge; a null mapping is an error just for a file with content.
    const uchar* bytes = size > 0 ? file.map(0, size) : nullptr;
    if (size > 0 && !bytes)
        return Status::fail(unreadable_download(file));
    // The view points into the mapping, which lasts while `file` lives. `file` must therefore stay
    // in scope until install_bundle has returned.
    const std::string_view archive(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
    // On success the value is the signature's trusted comment. It is read only after this check,
    // since before it the text proves nothing.
    auto verified = verify_minisign(archive, offer.signature, pubkey);
    if (!verified.is_ok())
        return Status::fail("the update's signature does not hold: " + verified.error());
    // A good signature alone is not enough: an archive of another version or platform can carry
    // one too. With version 1.2.0 on offer, an archive signed as 1.1.0 stops here.
    if (Status bound = check_signed_for(verified.value(), offer.version, target); !bound.is_ok())
        return bound;
    // Installs from the same mapping that was verified, without opening the path a second time.
    return install_bundle(archive, bundle, offer.version);
}

} // namespace

Updater::Updater(UpdaterSettings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)), network_(new QNetworkAccessManager(this)) {
    // The manager takes ownership of the factory, so nothing here deletes it.
    network_->setProxyFactory(new SystemProxies);
}

// Returns null, with no request made, for an address it refuses; both callers must test for that.
// A reply it does return is released by the caller's finished handler.
QNetworkReply* Updater::get(const std::string& url_text) {
    // Only HTTPS: an address from the release description must not reach local files or other schemes.
    const QUrl url(QString::fromStdString(url_text), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != "https" || url.host().isEmpty())
        return nullptr;
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromStdString(settings_.user_agent));
    if (!settings_.extra_ca.isEmpty()) {
        // Starts from a copy of the default configuration, so the extra certificates add to the
        // usual ones and apply to this request alone.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(settings_.extra_ca);
        request.setSslConfiguration(tls);
    }
    QNetworkReply* reply = network_->get(request);
    // With a limit set, Qt stops taking data from the connection once the buffer is full, so the
    // readyRead handlers have to drain it for the transfer to go on.
    reply->setReadBufferSize(kReadBufferBytes);
    return reply;
}

// Having nothing to offer is a success with an empty optional, not an error. In the early cases
// `done` runs before check() returns, so callers must be ready for that.
void Updater::check(CheckDone done) {
    if (!enabled()) {
        done(std::optional<Offer>{});
        return;
    }
    // The package manager, or whoever put this copy here, updates it: an offer could only fail.
    if (!bundle_replaceable(settings_.bundle)) {
        std::fprintf(stderr,
                     "this copy of the application cannot be replaced by an update; none is offered\n");
        done(std::optional<Offer>{});
        return;
    }
    check_endpoint(0, {}, std::move(done));
}

// Endpoints are tried in order until one answers; the last failure is the check's.
void Updater::check_endpoint(size_t index, std::string last_error, CheckDone done) {
    // Ends the chain of attempts. With two endpoints that both fail to connect, the call with
    // index 2 reports what the second one said.
    if (index >= settings_.endpoints.size()) {
        done(Result<std::optional<Offer>>::fail(last_error));
        return;
    }
    const std::string url = fill_endpoint(settings_.endpoints[index], settings_.target);
    QNetworkReply* reply = get(url);
    if (!reply) {
        check_endpoint(index + 1, "the update endpoint is not an https address: " + url, std::move(done));
        return;
    }
    // The body is taken as it arrives, never beyond the size a description may have; an error page's body
    // is not kept at all.
    auto body = std::make_shared<std::string>();
    // Shared by the timer, the reader and the finished handler. A reason here takes precedence
    // over the reply's own error text, which after an abort tells only of the cancelling.
    auto failure = std::make_shared<std::string>();
    give_up_when_silent(reply, settings_.inactivity_limit_ms, failure, "the update endpoint");
    auto take = [reply, body, failure] {
        // Read before the status is looked at: this empties the buffer for an error page as well,
        // so a long one cannot fill it and hold up the reply.
        const QByteArray chunk = reply->readAll();
        const int status = status_of(reply);
        if (status < 200 || status > 299 || !failure->empty())
            return;
        // Tested before appending, so the body stays within the limit even when the server
        // announces no length or a wrong one.
        if (body->size() + chunk.size() > kMaxDescriptionBytes) {
            *failure = description_too_large();
            // Aborting leads to the finished handler, which finds the reason and goes on to the
            // next endpoint.
            reply->abort();
            return;
        }
        body->append(chunk.constData(), chunk.size());
    };
    connect(reply, &QNetworkReply::readyRead, this, take);
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, index, body, failure, take, done = std::move(done)]() mutable {
                // The reply is still emitting this signal, so it may be deleted only once control
                // is back in the event loop.
                reply->deleteLater();
                const int status = status_of(reply);
                // Picks up what arrived after the last readyRead; without it the end of the
                // description could be lost.
                if (status != 0 && failure->empty())
                    take();
                if (!failure->empty() || status == 0) {
                    check_endpoint(index + 1,
                                   !failure->empty() ? *failure
                                                     : "the update endpoint cannot be reached: " +
                                                           reply->errorString().toStdString(),
                                   std::move(done));
                    return;
                }
                // Any HTTP status gets this far, errors included, and read_release_answer decides
                // what it means. Only a missing status or a recorded failure skips it.
                auto answer = read_release_answer(status, *body, settings_.target);
                // A failed answer moves on while endpoints remain; the last endpoint's answer is
                // handed over as it is, error or not.
                if (!answer.is_ok() && index + 1 < settings_.endpoints.size()) {
                    check_endpoint(index + 1, answer.error(), std::move(done));
                    return;
                }
                done(std::move(answer));
            });
}

void Updater::download_and_install(const Offer& offer, OnEvent on_event, Done done) {
    if (installing_) {
        done(Status::fail("an update is already being installed"));
        return;
    }
    if (settings_.bundle.empty()) {
        done(Status::fail("the running application is not an installed bundle"));
        return;
    }
    if (settings_.pubkey.empty()) {
        done(Status::fail("no update public key is configured"));
        return;
    }
    // The download goes to a file in a folder of our own, never whole into memory, and stops at a cap.
    struct Download {
        QFile file;
        std::filesystem::path folder;
        std::uint64_t received = 0;
        std::uint64_t cap = 0;
        bool started = false;
        std::shared_ptr<std::string> failure = std::make_shared<std::string>();
        // The file and its folder go before the outcome is reported, not whenever the last holder lets go.
        void discard() {
            file.close();
            std::error_code ignored;
            if (!folder.empty())
                std::filesystem::remove_all(folder, ignored);
            folder.clear();
        }
        ~Download() { discard(); }
    };
    auto state = std::make_shared<Download>();
    state->folder = make_download_folder(settings_.bundle);
    if (state->folder.empty()) {
        done(Status::fail("cannot make a private folder for the update download"));
        return;
    }
    // The size comes from the unsigned description: it may lower the cap, never raise it.
    state->cap = std::min(offer.size.value_or(settings_.max_download_bytes), settings_.max_download_bytes);
    state->file.setFileName(QString::fromStdString((state->folder / "update.tar.gz").string()));
    if (!state->file.open(QIODevice::WriteOnly)) {
        done(Status::fail(unwritable_download(state->file)));
        return;
    }
    QNetworkReply* reply = get(offer.url);
    if (!reply) {
        done(Status::fail("the update download is not an https address: " + offer.url));
        return;
    }
    installing_ = true;
    const std::string too_large =
        "the update download is larger than " + std::to_string(state->cap) + " bytes";
    give_up_when_silent(reply, settings_.inactivity_limit_ms, state->failure, "the update download");
    auto start = [reply, state, on_event, too_large] {
        if (state->started)
            return;
        state->started = true;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toULongLong() > state->cap) {
            *state->failure = too_large;
            reply->abort();
            return;
        }
        on_event({{"event", "Started"},
                  {"data",
                   {{"contentLength", length.isValid() ? nlohmann::json(length.toLongLong()) : nullptr}}}});
    };
    // Everything the reply holds goes to the file; false when the download must stop.
    auto take = [reply, state, on_event, too_large]() {
        qint64 taken = 0;
        while (state->failure->empty() && reply->bytesAvailable() > 0) {
            const QByteArray chunk = reply->read(64 * 1024);
            if (chunk.isEmpty())
                break;
            if (state->received + chunk.size() > state->cap) {
                *state->failure = too_large;
                break;
            }
            if (state->file.write(chunk) != chunk.size()) {
                *state->failure = unwritable_download(state->file);
                break;
            }
            state->received += chunk.size();
            taken += chunk.size();
        }
        if (taken > 0)
            on_event({{"event", "Progress"}, {"data", {{"chunkLength", taken}}}});
        return state->failure->empty();
    };
    connect(reply, &QNetworkReply::readyRead, this, [reply, state, start, take] {
        const int status = status_of(reply);
        if (status < 200 || status > 299)
            return; // an error page is not the download
        start();
        if (!state->failure->empty() || !take())
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, state, start, take, on_event, done = std::move(done), offer]() mutable {
                reply->deleteLater();
                const int status = status_of(reply);
                std::string failure = *state->failure;
                if (failure.empty() &&
                    (status == 0 || reply->error() != QNetworkReply::NoError || status < 200 || status > 299))
                    failure = status == 0
                                  ? "the update download failed: " + reply->errorString().toStdString()
                                  : "the update download answered with status " + std::to_string(status);
                if (failure.empty()) {
                    start();
                    take();
                    failure = *state->failure;
                }
                if (!failure.empty() || !state->file.flush()) {
                    state->discard();
                    installing_ = false;
                    done(Status::fail(failure.empty() ? "cannot write the update download" : failure));
                    return;
                }
                state->file.close();
                on_event({{"event", "Finished"}});

                // Hashing, unpacking and moving folders stay off the event loop's thread.
                QPointer<Updater> self(this);
                QThreadPool::globalInstance()->start([self, state, offer, pubkey = settings_.pubkey,
                                                      target = settings_.target, bundle = settings_.bundle,
                                                      done = std::move(done)]() mutable {
                    Status result = verify_and_install(state->file.fileName(), offer, pubkey, target, bundle);
                    state->discard();
                    QMetaObject::invokeMethod(
                        QCoreApplication::instance(),
                        [self, result = std::move(result), done = std::move(done)] {
                            if (self)
                                self->installing_ = false;
                            done(result);
                        },
                        Qt::QueuedConnection);
                });
            });
}

} // namespace murmelo::update
