// Trims the web engine's item so the page's size is the view's.
#include "page_size.h"

#include <QEvent>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QWebEngineView>
#include <cmath>

namespace shell {

namespace {
// The item the engine reads the view's rectangle from (Qt 6.4 to 6.8).
constexpr const char* kEngineItem = "QtWebEngineCore::RenderWidgetHostViewQtDelegateItem";
// Keeps the trimmed edge just inside its whole pixel whatever the rounding of the sum.
constexpr double kSlack = 1.0 / 4096;

QQuickItem* find_engine_item(QQuickItem* parent) {
    for (QQuickItem* child : parent->childItems()) {
        if (child->inherits(kEngineItem))
            return child;
        if (QQuickItem* found = find_engine_item(child))
            return found;
    }
    return nullptr;
}

// The extent whose far edge, from a corner at `at`, ends on the same whole pixel as `extent` from a whole
// pixel.
double trimmed(double extent, double at) {
    const double past = at - std::floor(at);
    return past > 0 ? extent - past - kSlack : extent;
}
} // namespace

PageSizeKeeper::PageSizeKeeper(QWebEngineView* view) : QObject(view), view_(view) {
    view_->installEventFilter(this);
    if (QWidget* top = view_->window(); top != view_)
        top->installEventFilter(this);
    for (QQuickWidget* quick : view_->findChildren<QQuickWidget*>())
        watch(quick);
}

void PageSizeKeeper::watch(QQuickWidget* quick) {
    quick->installEventFilter(this);
    fit();
}

bool PageSizeKeeper::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ChildAdded:
    case QEvent::ChildPolished:
        // The engine puts its widget in the view once the page's renderer exists, and a new one after a
        // crash.
        if (watched == view_)
            if (auto* quick = qobject_cast<QQuickWidget*>(static_cast<QChildEvent*>(event)->child()))
                watch(quick);
        break;
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Resize:
    case QEvent::ScreenChangeInternal:
        fit();
        break;
    default:
        break;
    }
    return false;
}

void PageSizeKeeper::fit() {
    auto* quick = view_->findChild<QQuickWidget*>(QString(), Qt::FindDirectChildrenOnly);
    if (!quick || !quick->quickWindow())
        return;
    QQuickItem* item = find_engine_item(quick->quickWindow()->contentItem());
    if (!item)
        return;
    if (item != item_) {
        item_ = item;
        // The engine sets the item to the view's size on every resize of its widget: trim it again at once.
        connect(item, &QQuickItem::widthChanged, this, &PageSizeKeeper::fit);
        connect(item, &QQuickItem::heightChanged, this, &PageSizeKeeper::fit);
    }
    // Where the engine takes the view's corner to be on the desktop.
    const QPointF corner = item->mapToGlobal(item->mapFromScene(QPointF(0, 0)));
    const QSizeF want(trimmed(quick->width(), corner.x()), trimmed(quick->height(), corner.y()));
    if (item->size() != want)
        item->setSize(want);
}

} // namespace shell
