// Where a file the page downloads is saved: a safe name inside the download folder that never replaces a
// file.
#pragma once

#include <QString>

namespace base {

// The last path component of what the page suggested, without control characters or a leading dot;
// "download" when nothing usable is left. The page never chooses the folder.
QString safe_download_name(const QString& suggested);

// A path in `folder` for `name` that does not exist yet: "name.csv", then "name (1).csv", "name (2).csv"...
QString unused_download_path(const QString& folder, const QString& name);

} // namespace base
