// Keeps the page exactly the size of its web view on scaled screens.
#pragma once

#include <QObject>
#include <QPointer>

class QQuickItem;
class QQuickWidget;
class QWebEngineView;

namespace shell {

// Qt 6.5 and later map the view's corner to the desktop through physical pixels, so on a scaled screen it
// can fall between two logical pixels (x.5 at 200 %, x.33 at 150 %: wherever the window manager's frame puts
// the window's inside). The web engine sizes the page to every logical pixel the view touches, one more than
// the view along each such axis, and the page's last column and row are then cut off. This trims the
// engine's item by that fraction whenever the view is resized or the window moves or changes screens, so
// the whole pixels it touches are the view's own; on a whole pixel (and always on Qt 6.4) the item keeps
// the view's size.
class PageSizeKeeper : public QObject {
public:
    explicit PageSizeKeeper(QWebEngineView* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit();
    void watch(QQuickWidget* quick);

    QWebEngineView* view_;
    // The engine's item that was last fitted; the engine makes a new one when its renderer is replaced.
    QPointer<QQuickItem> item_;
};

} // namespace shell
