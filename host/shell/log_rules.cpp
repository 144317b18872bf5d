// Qt's default logging rules for the shell.
#include "log_rules.h"

#include <QLoggingCategory>
#include <QtGlobal>

namespace shell {

void keep_library_info_quiet() {
    // Being set is enough: an empty value also leaves the rules below uninstalled.
    if (qEnvironmentVariableIsSet("QT_LOGGING_RULES") || qEnvironmentVariableIsSet("QT_LOGGING_CONF"))
        return;
    // Each call replaces the rules of the one before, so a later setFilterRules must repeat these
    // lines to keep them.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false\n"
                                                    "qt.scenegraph.*.info=false\n"
                                                    "qt.rhi.*.info=false"));
}

} // namespace shell
