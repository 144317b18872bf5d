// Adds the software-rendering switches to the web engine's command line when no GPU is there.
#include "render_switches.h"

#include <sstream>
#include <vector>

namespace murmelo {

namespace {
bool has_switch(const std::vector<std::string>& words, const std::string& name) {
    for (const std::string& w : words)
        if (w == name || w.rfind(name + "=", 0) == 0)
            return true;
    return false;
}
} // namespace

std::string with_software_rendering(const std::string& flags, bool gpu) {
    if (gpu)
        return flags;
    std::vector<std::string> words;
    std::istringstream in(flags);
    for (std::string w; in >> w;)
        words.push_back(w);
    // Whoever set the GPU switches themselves keeps their choice.
    if (has_switch(words, "--disable-gpu") || has_switch(words, "--enable-gpu") ||
        has_switch(words, "--use-gl") || has_switch(words, "--disable-gpu-compositing"))
        return flags;
    std::string out = flags;
    if (!out.empty() && out.back() != ' ')
        out += ' ';
    return out + "--disable-gpu --disable-gpu-compositing";
}

} // namespace murmelo
