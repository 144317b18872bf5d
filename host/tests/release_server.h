// A real HTTPS release server on 127.0.0.1 for the update tests: a self-signed certificate made by
// openssl for this run, trusted only by the updaters the tests build, and release_server.mjs under node.
#pragma once

#include "update/updater.h"
#include "update_support.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>

namespace update_test {

class ReleaseServer {
public:
    ReleaseServer() {
        root_ = dir_.path / "www";
        fs::create_directories(root_);
        const QString cert = QString::fromStdString((dir_.path / "cert.pem").string());
        const QString key = QString::fromStdString((dir_.path / "key.pem").string());
        run("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                        "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                        "-keyout", key, "-out", cert});
        QFile f(cert);
        if (f.open(QIODevice::ReadOnly))
            ca_ = QSslCertificate::fromData(f.readAll(), QSsl::Pem);
        cert_file_ = cert.toStdString();
        node_.start("node", {MURMELO_TEST_SERVER, QString::fromStdString(root_.string()), cert, key});
        if (node_.waitForStarted(10000) &&
            wait_until([this] { return node_.canReadLine() || node_.state() == QProcess::NotRunning; },
                       15000))
            port_ = node_.readLine().trimmed().toInt();
    }
    ~ReleaseServer() {
        node_.terminate();
        if (!node_.waitForFinished(5000))
            node_.kill();
        node_.waitForFinished(2000);
    }

    bool running() const { return port_ > 0; }
    std::string base() const { return "https://127.0.0.1:" + std::to_string(port_); }
    const QList<QSslCertificate>& ca() const { return ca_; }
    const std::string& cert_file() const { return cert_file_; }

    // Serves `body` at `path`, with `status` when given.
    void serve(const std::string& path, const std::string& body, int status = 200) {
        const fs::path file = root_ / path.substr(1);
        write_file(file, body);
        if (status != 200)
            write_file(file.string() + ".status", std::to_string(status));
        else
            fs::remove(file.string() + ".status");
    }
    void serve_status(const std::string& path, int status) {
        const fs::path file = root_ / path.substr(1);
        fs::remove(file);
        write_file(file.string() + ".status", std::to_string(status));
    }
    // Answers `path` in a hostile or slow way (see release_server.mjs); an empty mode ends that.
    void serve_mode(const std::string& path, const std::string& mode) {
        const fs::path file = root_ / (path.substr(1) + ".mode");
        if (mode.empty())
            fs::remove(file);
        else
            write_file(file, mode);
    }
    // The requests seen so far, one JSON object per line.
    std::string requests() const { return read_file(root_ / "requests.log"); }

    murmelo::update::UpdaterSettings settings(const std::string& current_version,
                                              const std::string& pubkey) const {
        murmelo::update::UpdaterSettings s;
        s.endpoints = {base() + "/api/releases/{{target}}/{{arch}}/{{current_version}}"};
        s.pubkey = pubkey;
        s.target = murmelo::update::Target{"linux", "x86_64", "tar", current_version};
        s.user_agent = "murmelo-updater/" + current_version;
        s.extra_ca = ca_;
        // A copy that an update could replace; only the install tests look inside it.
        s.bundle = dir_.path / "apps/murmelo";
        fs::create_directories(s.bundle);
        return s;
    }

private:
    TempDir dir_;
    fs::path root_;
    QProcess node_;
    QList<QSslCertificate> ca_;
    std::string cert_file_;
    int port_ = 0;
};

} // namespace update_test
