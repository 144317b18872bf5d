// Takes the browser habits away from a window's web view: no context menu, no page zoom, no file drops.
#pragma once

class QWebEngineView;

namespace shell {

// Lasts as long as the view; also covers the render widgets the view creates later (after a crash).
void lock_browser_habits(QWebEngineView* view);

} // namespace shell
