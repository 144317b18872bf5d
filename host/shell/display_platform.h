// Which of Qt's display platforms the application runs on.
#pragma once

namespace shell {

// On a Wayland session, runs the application through XWayland: Wayland lets no client place its own
// window in a screen corner, keep it above others or take keys for the whole desktop, and the mini bar
// and the global shortcuts need all three. A platform the user chose (QT_QPA_PLATFORM) is left alone.
// Call before the application object exists; elsewhere than on Linux it does nothing.
void prefer_x11_on_wayland();

} // namespace shell
