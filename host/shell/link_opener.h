// The link-opening facility: "plugin:shell|open" within a scope, and the click interceptor script.
#pragma once

#include <QUrl>
#include <functional>
#include <string_view>

namespace shell {

class ShellApp;

// Hands an address to the system's default handler; false when nothing took it.
bool open_with_default_handler(const QUrl& url);

// Registers "plugin:shell|open" ({"path": address}); addresses outside the scope are refused.
void install_link_opener(ShellApp& app, std::function<bool(std::string_view address)> in_scope);

} // namespace shell
