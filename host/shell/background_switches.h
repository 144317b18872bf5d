// Keeps the web view's page running at full pace while its window is hidden or covered.
#pragma once

namespace shell {

// Adds Chromium's switches against background throttling to the web engine's flags. Call before the
// web engine starts; flags already present (a restarted process inherits them) are not repeated.
void keep_page_running_in_background();

} // namespace shell
