// Keeps the web view's page running at full pace while its window is hidden or covered.
#include "background_switches.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace shell {

namespace {

// A monitor sits in the tray most of the time: its timers must keep their pace there (Chromium slows
// them to once a second in a hidden page), and its renderer must not be demoted when covered.
const char* const kSwitches[] = {
    "--disable-background-timer-throttling",
    "--disable-renderer-backgrounding",
    "--disable-backgrounding-occluded-windows",
};

constexpr char kFlagsVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";

} // namespace

void keep_page_running_in_background() {
    // The web engine reads its flags from this variable and ignores the process arguments once it is set,
    // so the switches join whatever the environment already asks for.
    QByteArray flags = qgetenv(kFlagsVariable);
    const QList<QByteArray> present = flags.simplified().split(' ');
    for (const char* s : kSwitches) {
        if (present.contains(QByteArray(s)))
            continue;
        if (!flags.isEmpty())
            flags += ' ';
        flags += s;
    }
    qputenv(kFlagsVariable, flags);
}

} // namespace shell
