// Where Qt Quick draws with OpenGL by default (Linux, X11 and Wayland alike): asks OpenGL who renders.
#include "scene_renderer.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace shell {

namespace {

// Empty when no OpenGL context can be made current at all.
QByteArray gl_renderer_name() {
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface))
        return {};
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    QByteArray out(name ? name : "");
    context.doneCurrent();
    return out;
}

} // namespace

bool draw_scene_in_software_without_gpu() {
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QSG_RHI_BACKEND"))
        return false;
    const QByteArray renderer = gl_renderer_name();
    // No OpenGL at all would leave the scene graph nothing to draw with either.
    if (!renderer.isEmpty() && !is_software_rasterizer(renderer))
        return false;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return true;
}

} // namespace shell
