// Takes the browser habits away from a window's web view.
#include "browser_habits.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWebEngineView>
#include <QWheelEvent>

namespace shell {

namespace {

bool is_zoom_key(const QKeyEvent* key) {
    if (!(key->modifiers() & Qt::ControlModifier))
        return false;
    switch (key->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
    case Qt::Key_0:
        return true;
    default:
        return false;
    }
}

// Sits on the application because the view's input goes to an inner render widget that Qt re-creates
// whenever the render process starts again.
class HabitFilter : public QObject {
public:
    explicit HabitFilter(QWebEngineView* view) : QObject(view), view_(view) {
        qApp->installEventFilter(this);
    }
    ~HabitFilter() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
            break;
        default:
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !view_ || (widget != view_ && !view_->isAncestorOf(widget)))
            return false;
        switch (event->type()) {
        case QEvent::DragEnter:
            // Refused before the page sees it: the drop cursor says no and nothing reaches the document.
            static_cast<QDragEnterEvent*>(event)->ignore();
            return true;
        case QEvent::DragMove:
        case QEvent::Drop:
            event->ignore();
            return true;
        case QEvent::Wheel:
            return static_cast<QWheelEvent*>(event)->modifiers() & Qt::ControlModifier;
        default:
            return is_zoom_key(static_cast<QKeyEvent*>(event));
        }
    }

private:
    QPointer<QWebEngineView> view_;
};

} // namespace

void lock_browser_habits(QWebEngineView* view) {
    view->setContextMenuPolicy(Qt::NoContextMenu);
    view->setAcceptDrops(false);
    new HabitFilter(view);
}

} // namespace shell
