// The update facility: the bridge operations around the updater, with the offers the document holds by
// resource id.
#include "updater_facility.h"

#include "build_settings.h"
#include "error_text.h"
#include "manifest.h"
#include "shell_app.h"
#include "update/bundle_install.h"
#include "update/restart_watch.h"
#include "update/updater.h"

#include <QCoreApplication>
#include <QFile>
#include <QSslCertificate>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace murmelo {

namespace {

using update::Offer;

// The release server comes from the build settings (MURMELO_RELEASE_ENDPOINT); the updater asks under
// this fixed path of it. None set: the facility offers no update.
std::vector<std::string> endpoints_of_this_build() {
    std::string server = build_settings::release_endpoint;
    while (!server.empty() && server.back() == '/')
        server.pop_back();
    if (server.empty())
        return {};
    return {server + "/api/releases/{{target}}/{{arch}}/{{current_version}}"};
}

// Test builds only: certificate authorities trusted besides the system's (a PEM file).
std::string test_ca_of_this_build() {
    return build_settings::update_test_ca;
}

update::UpdaterSettings settings_of_this_build() {
    const std::string version = manifest::identity().version;
    update::UpdaterSettings s;
    s.endpoints = endpoints_of_this_build();
    s.pubkey = build_settings::update_pubkey;
#ifdef __APPLE__
    s.target = update::this_platform("app", version);
#else
    s.target = update::this_platform("tar", version);
#endif
    s.user_agent = "murmelo-updater/" + version;
    if (const std::string ca_file = test_ca_of_this_build(); !ca_file.empty()) {
        QFile ca(QString::fromStdString(ca_file));
        if (ca.open(QIODevice::ReadOnly))
            s.extra_ca = QSslCertificate::fromData(ca.readAll(), QSsl::Pem);
    }
    // Taken now: once an update has been swapped in, the running executable's own path is the old copy's.
    s.bundle = update::installed_bundle(QCoreApplication::applicationFilePath().toStdString());
    return s;
}

nlohmann::ordered_json handle_of(std::int64_t rid, const Offer& offer) {
    auto optional = [](const std::optional<std::string>& v) {
        return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
    };
    return {{"rid", rid},
            {"currentVersion", offer.current_version},
            {"version", offer.version},
            {"date", optional(offer.date)},
            {"body", optional(offer.body)},
            {"rawJson", offer.raw}};
}

// The installed bundle this process runs from; empty when there is none.
std::filesystem::path& this_bundle() {
    static std::filesystem::path bundle;
    return bundle;
}

// The document of an updated version runs and asks the updater: the update held, its previous tree goes.
void confirm_if_updated() {
    static bool asked = false;
    if (std::exchange(asked, true))
        return;
    if (update::pending_update(this_bundle()) == manifest::identity().version &&
        update::confirm_update(this_bundle()))
        std::fprintf(stderr, "the update to %s started; the previous version was removed\n",
                     manifest::identity().version.c_str());
}

} // namespace

bool start_watched_restart() {
    const std::filesystem::path& bundle = this_bundle();
    if (!update::pending_update(bundle))
        return false;
    return update::start_restart_watch(update::marks_of(bundle).previous / "bin/murmelo", bundle);
}

void install_updater(shell::ShellApp& app) {
    auto settings = settings_of_this_build();
    this_bundle() = settings.bundle;
    // A build that trusts a test certificate authority says so wherever its output is read.
    if (const std::string ca = test_ca_of_this_build(); !ca.empty())
        std::fprintf(stderr,
                     "TEST BUILD: the updater trusts the test certificate authority %s besides the "
                     "system's; this build is not a release\n",
                     ca.c_str());
    auto* updater = new update::Updater(std::move(settings), QCoreApplication::instance());
    // The offers this facility handed out; the shell's resource table owns them.
    auto offers = std::make_shared<std::map<std::int64_t, std::weak_ptr<Offer>>>();

    app.add_operation(
        "plugin:updater|check",
        [&app, updater, offers](const shell::CallContext&, const nlohmann::json&, shell::Respond respond) {
            confirm_if_updated();
            updater->check([&app, offers, respond](Result<std::optional<Offer>> answer) {
                if (!answer.is_ok()) {
                    respond(false, answer.error());
                    return;
                }
                if (!answer.value()) {
                    respond(true, nullptr);
                    return;
                }
                auto offer = std::make_shared<Offer>(std::move(*answer.value()));
                const std::int64_t rid = app.add_resource(offer);
                std::erase_if(*offers, [](const auto& entry) { return entry.second.expired(); });
                (*offers)[rid] = offer;
                respond(true, handle_of(rid, *offer));
            });
        });

    // An update that did not start and was undone, reported once to the document of the restored version.
    app.add_operation("plugin:updater|rolled_back",
                      [](const shell::CallContext&, const nlohmann::json&, shell::Respond respond) {
                          if (auto version = update::take_rolled_back(this_bundle()))
                              respond(true, nlohmann::ordered_json{{"version", *version}});
                          else
                              respond(true, nullptr);
                      });

    app.add_operation("plugin:updater|download_and_install",
                      [updater, offers](const shell::CallContext& context, const nlohmann::json& args,
                                        shell::Respond respond) {
                          auto rid = args.find("rid");
                          if (rid == args.end() || !rid->is_number_integer()) {
                              respond(false, base::error_text::missing_key("rid", "download_and_install"));
                              return;
                          }
                          auto known = offers->find(rid->get<std::int64_t>());
                          std::shared_ptr<Offer> offer =
                              known == offers->end() ? nullptr : known->second.lock();
                          if (!offer) {
                              respond(false, base::error_text::invalid_resource(rid->dump()));
                              return;
                          }
                          std::optional<shell::Channel> channel;
                          if (auto on_event = args.find("onEvent"); on_event != args.end())
                              channel = shell::Channel::from_arg(*on_event, context.bridge);
                          updater->download_and_install(
                              *offer,
                              [channel](const nlohmann::json& event) {
                                  if (channel)
                                      channel->send(event);
                              },
                              [respond](Status s) {
                                  if (s.is_ok())
                                      respond(true, nullptr);
                                  else
                                      respond(false, s.error());
                              });
                      });
}

} // namespace murmelo
