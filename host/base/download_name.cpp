// Safe, non-clobbering file names for page downloads.
#include "download_name.h"

#include <QDir>
#include <QFileInfo>

namespace base {

// Reduces a suggested name to one plain path component, then finds a free path for it. The first
// function works on text alone; the second looks at the disk and uses its name as given, so a
// page's suggestion must go through the first one beforehand.
QString safe_download_name(const QString& suggested) {
    QString name = suggested;
    // Either separator counts: a name made on another platform must not reach a parent folder here.
    const qsizetype cut = std::max(name.lastIndexOf('/'), name.lastIndexOf('\\'));
    if (cut >= 0)
        name = name.mid(cut + 1);
    QString clean;
    clean.reserve(name.size());
    for (const QChar c : name) {
        if (c.unicode() >= 0x20 && c.unicode() != 0x7f && c != ':')
            clean.append(c);
    }
    // Strips mixed runs of dots and spaces, so ".." ends up empty and takes the fallback name.
    while (clean.startsWith('.') || clean.startsWith(' '))
        clean.remove(0, 1);
    clean = clean.trimmed();
    return clean.isEmpty() ? QStringLiteral("download") : clean;
}

QString unused_download_path(const QString& folder, const QString& name) {
    const QDir dir(folder);
    QString candidate = dir.filePath(name);
    if (!QFileInfo::exists(candidate))
        return candidate;
    // Only the last extension is split off: "a.tar.gz" becomes "a.tar (1).gz".
    const QFileInfo info(name);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : "." + info.suffix();
    for (int n = 1;; ++n) {
        candidate = dir.filePath(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

} // namespace base
