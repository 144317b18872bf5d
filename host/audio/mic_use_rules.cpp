// Which recording streams count as another application using a microphone.
#include "mic_use.h"

#include <array>
#include <string_view>

namespace audio {

bool counts_as_mic_use(const RecordingStream& stream) {
    // Their level meters record from every input while they are open.
    static constexpr std::array<std::string_view, 4> kVolumeApplets = {
        "org.PulseAudio.pavucontrol", "org.gnome.VolumeControl", "org.kde.kmixd", "org.kde.plasma-pa"};
    if (stream.own || stream.corked || stream.on_monitor || stream.marked_monitor || stream.from_module)
        return false;
    for (std::string_view applet : kVolumeApplets)
        if (stream.app_id == applet)
            return false;
    return true;
}

} // namespace audio
