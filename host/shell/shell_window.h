// The native window holding the web view, with the window operations the host asks for.
#pragma once

#include "window_ops.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QScreen;
class QStackedLayout;
class QWebEngineView;

namespace shell {

struct WindowSpec {
    QString label;
    QString title;
    double x = 0, y = 0, width = 800, height = 600;
    std::optional<base::LogicalSize> min_size;
    bool always_on_top = false;
    bool decorations = true;
    bool resizable = true;
    // False keeps the window hidden at start (a start in the tray).
    bool visible = true;
};

class ShellWindow : public QWidget, public base::WindowOps {
    Q_OBJECT
public:
    explicit ShellWindow(const WindowSpec& spec);

    const QString& label() const { return label_; }
    QWebEngineView* view() const { return view_; }

    // Shows `face` in the web view's place, or the view again for nullptr. The hidden view's page rests as in
    // the tray (document hidden, no frames) but keeps running. The window takes ownership of the face.
    void show_face(QWidget* face);
    QWidget* face() const { return face_; }

    // Asked before the window closes; answering true keeps it open.
    void set_close_filter(std::function<bool()> filter) { close_filter_ = std::move(filter); }

    base::Status set_resizable(bool resizable) override;
    base::Status set_decorations(bool decorated) override;
    base::Status set_min_size(std::optional<base::LogicalSize> size) override;
    base::Status set_max_size(std::optional<base::LogicalSize> size) override;
    base::Status set_inner_size(base::LogicalSize size) override;
    base::Result<std::optional<base::Monitor>> current_monitor() override;
    base::Status set_outer_position(base::LogicalPoint position) override;
    base::Status set_outer_position_physical(double x, double y) override;
    base::Status show() override;
    base::Status set_focus() override;
    base::Status set_always_on_top(bool on_top) override;

    // The outer top-left corner, frame included, in physical pixels.
    QPoint outer_position_physical() const;

    // A desktop point between logical and physical pixels, through the screen it lies on (else `fallback`,
    // else the primary screen).
    static QPoint to_physical(QPointF logical, const QScreen* fallback);
    static QPointF to_logical(QPointF physical, const QScreen* fallback);

    // Brings the window back from hidden or minimised and to the front.
    void bring_to_front();

signals:
    // The outer top-left corner moved; physical pixels.
    void moved(QPoint physical);

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void apply_size_limits();
    void set_flag(Qt::WindowType flag, bool on);

    QString label_;
    QWebEngineView* view_;
    QStackedLayout* stack_;
    QPointer<QWidget> face_;
    std::function<bool()> close_filter_;
    bool resizable_ = true;
    std::optional<base::LogicalSize> min_;
    std::optional<base::LogicalSize> max_;
};

} // namespace shell
