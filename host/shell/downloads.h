// Saves files that the app's own document downloads (CSV exports) into the user's download folder.
#pragma once

class QWebEngineProfile;

namespace shell {

struct AppOrigin;

// Accepts downloads started by the app's document (blob:, data: or app-origin addresses) into the
// platform's download folder under a safe, unused name; refuses every other download.
void save_downloads_to_user_folder(QWebEngineProfile* profile, const AppOrigin& origin);

} // namespace shell
