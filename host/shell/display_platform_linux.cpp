// Linux: X11 (natively or through XWayland) before Wayland.
#include "display_platform.h"

#include <QByteArray>
#include <QtGlobal>

namespace shell {

void prefer_x11_on_wayland() {
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    const bool wayland =
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland";
    if (!wayland)
        return;
    // Without an X server to reach (a desktop without XWayland) Wayland itself still starts the app,
    // mini bar and shortcuts aside.
    qputenv("QT_QPA_PLATFORM", "xcb;wayland");
}

} // namespace shell
