// murmelo_wav_levels FILE.wav [--analyser]: the level sequence of a recording, one read per 1/60 s, as
// "RAW SMOOTHED" lines. By default from the definition (a direct double-precision transform); with
// --analyser through the host's own analyser and level reader, as the app meters.
#include "level_reader.h"
#include "level_reference.h"
#include "wav_file.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    std::string path;
    bool analyser = false;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--analyser") == 0) {
            analyser = true;
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf(
                "usage: %s FILE.wav [--analyser]\n"
                "Prints one line \"RAW SMOOTHED\" per 1/60 s of the recording: the level 0..100 of each\n"
                "read and the same through the meter's smoother. --analyser takes the host's analyser\n"
                "instead of the double-precision reference.\n",
                argv[0]);
            return 0;
        } else if (path.empty()) {
            path = argv[i];
        } else {
            std::fprintf(stderr, "%s: one file only (see --help)\n", argv[0]);
            return 2;
        }
    }
    if (path.empty()) {
        std::fprintf(stderr, "usage: %s FILE.wav [--analyser]\n", argv[0]);
        return 2;
    }
    const auto wav = audio::read_wav_file(path);
    if (!wav.is_ok()) {
        std::fprintf(stderr, "%s\n", wav.error().c_str());
        return 1;
    }
    const audio::WavAudio& a = wav.value();
    if (analyser) {
        audio::LevelReader reader(a.sample_rate, a.channels);
        reader.push(a.samples.data(), a.frames(),
                    [](const audio::LevelRead& r) { std::printf("%d %d\n", r.raw, r.smoothed); });
    } else {
        for (const auto& level : reference::levels(a.samples, a.channels, a.sample_rate))
            std::printf("%d %d\n", level.raw, level.smoothed);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
