// The link-opening facility.
#include "link_opener.h"

#include "error_text.h"
#include "shell_app.h"

#include <QDesktopServices>
#include <QFile>

namespace shell {

using nlohmann::json;

// Lets a page open an address through the system: the operation checks its argument, then the
// scope, then calls the default handler, and answers once on each path. The scope is stored in the
// app, and the click interceptor script joins the page scripts if its resource opens.
bool open_with_default_handler(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

void install_link_opener(ShellApp& app, std::function<bool(std::string_view)> in_scope) {
    app.set_link_scope(std::move(in_scope));
    app.add_operation("plugin:shell|open", [&app](const CallContext&, const json& args, Respond respond) {
        auto path = args.find("path");
        if (path == args.end() || !path->is_string()) {
            respond(false, base::error_text::missing_key("path", "open"));
            return;
        }
        const std::string address = path->get<std::string>();
        // The scope judges the string exactly as the page sent it, before it becomes a QUrl.
        if (!app.link_in_scope(address)) {
            respond(false, "Address not allowed to be opened: " + address);
            return;
        }
        if (!open_with_default_handler(QUrl(QString::fromStdString(address))))
            respond(false, "Failed to open " + address + " with the default handler");
        else
            respond(true, nullptr);
    });
    QFile script(":/shell/click_interceptor.js");
    if (script.open(QIODevice::ReadOnly))
        app.add_page_script(QString::fromUtf8(script.readAll()));
}

} // namespace shell
