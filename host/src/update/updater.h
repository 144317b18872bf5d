// The update facility's work: asks the release server over HTTPS, downloads the offered archive with
// progress, verifies its signature and installs it. Network replies are asynchronous on the owning
// thread (Qt runs the HTTP transfers on its own thread); verifying and unpacking run on the thread pool.
#pragma once

#include "base_names.h"
#include "release.h"

#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace murmelo::update {

struct UpdaterSettings {
    // No endpoint or no key: no update is ever offered and no request is made.
    std::vector<std::string> endpoints;
    std::string pubkey;
    Target target;
    std::string user_agent;
    // Certificates trusted in addition to the system's; only test builds name any.
    QList<QSslCertificate> extra_ca;
    // The installed bundle to replace; empty when the application does not run from one.
    std::filesystem::path bundle;
    // How long a request may go without receiving anything before it is given up.
    int inactivity_limit_ms = 30000;
    // The most a download may bring; an offer's size can only lower it.
    std::uint64_t max_download_bytes = 256u << 20;
};

class Updater : public QObject {
    Q_OBJECT
public:
    using CheckDone = std::function<void(Result<std::optional<Offer>>)>;
    // {"event": "Started", "data": {"contentLength": n|null}}, {"event": "Progress", "data":
    // {"chunkLength": n}}, {"event": "Finished"}
    using OnEvent = std::function<void(const nlohmann::json& event)>;
    using Done = std::function<void(Status)>;

    explicit Updater(UpdaterSettings settings, QObject* parent = nullptr);

    bool enabled() const { return !settings_.endpoints.empty() && !settings_.pubkey.empty(); }
    void check(CheckDone done);
    // Refuses to start while another install runs.
    void download_and_install(const Offer& offer, OnEvent on_event, Done done);

private:
    void check_endpoint(size_t index, std::string last_error, CheckDone done);
    QNetworkReply* get(const std::string& url);

    UpdaterSettings settings_;
    QNetworkAccessManager* network_;
    bool installing_ = false;
};

} // namespace murmelo::update
