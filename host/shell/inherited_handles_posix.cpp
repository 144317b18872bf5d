// Close-on-exec for every descriptor above the standard three, on POSIX systems.
#include "inherited_handles.h"

#include <QDir>
#include <QStringList>
#include <fcntl.h>
#include <unistd.h>

namespace shell {

void close_inherited_handles_on_exec() {
    // /proc (or /dev/fd on macOS) lists exactly the open descriptors; scanning a fixed range would miss
    // high numbers or cost millions of calls.
    for (const char* dir : {"/proc/self/fd", "/dev/fd"}) {
        const QStringList names = QDir(dir).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
        if (names.isEmpty())
            continue;
        for (const QString& name : names) {
            bool ok = false;
            const int fd = name.toInt(&ok);
            if (!ok || fd <= 2)
                continue;
            const int flags = fcntl(fd, F_GETFD);
            if (flags != -1)
                fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
        }
        return;
    }
}

} // namespace shell
