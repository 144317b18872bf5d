// PCM WAV files as interleaved float samples: the host's own sample source for tests and tools.
#pragma once

#include "result.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace audio {

struct WavAudio {
    int sample_rate = 0;
    int channels = 0;
    std::vector<float> samples; // interleaved, full scale -1..1
    std::size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
};

// Reads 16-, 24- or 32-bit integer PCM, or 32-bit float, in a RIFF/WAVE file (WAVE_FORMAT_EXTENSIBLE
// too), any rate and 1..8 channels. A truncated last chunk is read as far as whole frames go.
base::Result<WavAudio> read_wav_file(const std::string& path);
base::Result<WavAudio> decode_wav(std::span<const std::uint8_t> bytes);

// Writes 16-bit integer or 32-bit float PCM; samples are clipped to -1..1 for 16-bit.
base::Status write_wav_file(const std::string& path, const WavAudio& audio, bool float32 = false);

} // namespace audio
