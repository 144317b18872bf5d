// Fuzzes the WAV decoder: a file is refused with a reason, or gives whole frames of 1 to 8 channels at a
// plausible rate, integer encodings within full scale.
#include "fuzz_support.h"
#include "wav_file.h"

#include <cstring>
#include <span>

namespace fuzz = murmelo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto wav = audio::decode_wav(std::span<const std::uint8_t>(data, size));
    if (!wav.is_ok()) {
        fuzz::require(!wav.error().empty(), "a refused file names its problem");
        return 0;
    }
    const audio::WavAudio& a = wav.value();
    fuzz::require(a.channels >= 1 && a.channels <= 8, "1 to 8 channels");
    fuzz::require(a.sample_rate >= 8000 && a.sample_rate <= 768000, "a plausible rate");
    fuzz::require(a.samples.size() % static_cast<std::size_t>(a.channels) == 0, "whole frames only");
    fuzz::require(a.samples.size() <= size, "no more samples than bytes");
    // Format code 3 is float and may carry anything; integer samples stay within full scale.
    if (size >= 22 && std::memcmp(data + 12, "fmt ", 4) == 0 && data[20] == 1 && data[21] == 0)
        for (const float s : a.samples)
            fuzz::require(s >= -1.0f && s <= 1.0f, "integer samples within full scale");
    return 0;
}
