// The update facility's work: check, download, verify, install.
#include "updater.h"

#include "bundle_install.h"
#include "minisign.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QThreadPool>
#include <QUrl>
#include <memory>

namespace murmelo::update {

namespace {

// The system's proxy settings for the updater's requests alone; the rest of the application keeps its own.
class SystemProxies : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
        return systemProxyForQuery(query);
    }
};

int status_of(QNetworkReply* reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace

Updater::Updater(UpdaterSettings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)), network_(new QNetworkAccessManager(this)) {
    network_->setProxyFactory(new SystemProxies);
}

QNetworkReply* Updater::get(const std::string& url_text) {
    // Only HTTPS: an address from the release description must not reach local files or other schemes.
    const QUrl url(QString::fromStdString(url_text), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != "https" || url.host().isEmpty())
        return nullptr;
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromStdString(settings_.user_agent));
    if (!settings_.extra_ca.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(settings_.extra_ca);
        request.setSslConfiguration(tls);
    }
    return network_->get(request);
}

void Updater::check(CheckDone done) {
    if (!enabled()) {
        done(std::optional<Offer>{});
        return;
    }
    check_endpoint(0, {}, std::move(done));
}

// Endpoints are tried in order until one answers; the last failure is the check's.
void Updater::check_endpoint(size_t index, std::string last_error, CheckDone done) {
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
    connect(reply, &QNetworkReply::finished, this, [this, reply, index, done = std::move(done)]() mutable {
        reply->deleteLater();
        const int status = status_of(reply);
        if (status == 0) {
            check_endpoint(index + 1,
                           "the update endpoint cannot be reached: " + reply->errorString().toStdString(),
                           std::move(done));
            return;
        }
        auto answer = read_release_answer(status, reply->readAll().toStdString(), settings_.target);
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
    QNetworkReply* reply = get(offer.url);
    if (!reply) {
        done(Status::fail("the update download is not an https address: " + offer.url));
        return;
    }
    installing_ = true;
    struct Download {
        QByteArray bytes;
        bool started = false;
    };
    auto state = std::make_shared<Download>();
    auto start = [reply, state, on_event] {
        if (state->started)
            return;
        state->started = true;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        on_event({{"event", "Started"},
                  {"data",
                   {{"contentLength", length.isValid() ? nlohmann::json(length.toLongLong()) : nullptr}}}});
    };
    connect(reply, &QNetworkReply::readyRead, this, [reply, state, start, on_event] {
        const int status = status_of(reply);
        if (status < 200 || status > 299)
            return; // an error page is not the download
        start();
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty())
            return;
        state->bytes += chunk;
        on_event({{"event", "Progress"}, {"data", {{"chunkLength", chunk.size()}}}});
    });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, state, start, on_event, done = std::move(done), offer]() mutable {
                reply->deleteLater();
                const int status = status_of(reply);
                if (status == 0 || reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
                    installing_ = false;
                    done(Status::fail(
                        status == 0 ? "the update download failed: " + reply->errorString().toStdString()
                                    : "the update download answered with status " + std::to_string(status)));
                    return;
                }
                start();
                if (const QByteArray rest = reply->readAll(); !rest.isEmpty()) {
                    state->bytes += rest;
                    on_event({{"event", "Progress"}, {"data", {{"chunkLength", rest.size()}}}});
                }
                on_event({{"event", "Finished"}});

                // Hashing, unpacking and moving folders stay off the event loop's thread.
                QPointer<Updater> self(this);
                QThreadPool::globalInstance()->start([self, state, offer, pubkey = settings_.pubkey,
                                                      bundle = settings_.bundle,
                                                      done = std::move(done)]() mutable {
                    const std::string_view bytes(state->bytes.constData(), state->bytes.size());
                    Status result = Status::ok();
                    if (auto verified = verify_minisign(bytes, offer.signature, pubkey); !verified.is_ok())
                        result = Status::fail("the update's signature does not hold: " + verified.error());
                    else
                        result = install_bundle(bytes, bundle, offer.version);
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
