// RIFF/WAVE reading and writing, little-endian throughout.
#include "wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace audio {

namespace {

// Turns WAV bytes into float samples and back. Reading loads a whole file into memory and hands it
// to decode_wav, which walks the chunks to find the format and the data, checks the format, and
// only then scales the samples. Writing builds the complete file image, a 44-byte header and the
// samples, in one string before the file is opened. Multi-byte values go through small helpers
// that work byte by byte, so the host's own byte order does not matter.
constexpr std::uint16_t format_pcm = 1;
constexpr std::uint16_t format_float = 3;
constexpr std::uint16_t format_extensible = 0xFFFE;
constexpr int max_channels = 8;
constexpr std::size_t max_file_bytes = std::size_t{1} << 31;

// Each byte is widened to 32 unsigned bits before its shift; as a plain int, a top byte of 0x80 or
// more would be shifted into the sign bit.
std::uint32_t u32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}
std::uint16_t u16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

void put_u32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; i++)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put_u16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

} // namespace

base::Result<WavAudio> decode_wav(std::span<const std::uint8_t> bytes) {
    using R = base::Result<WavAudio>;
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return R::fail("not a WAV file (no RIFF/WAVE header)");
    std::uint16_t format = 0;
    int channels = 0;
    std::uint32_t rate = 0;
    int bits = 0;
    bool have_format = false;
    std::span<const std::uint8_t> data;
    bool have_data = false;
    std::size_t at = 12;
    // The condition guarantees a full 8-byte chunk header, so body never exceeds the size and the
    // subtractions below cannot wrap.
    while (at + 8 <= bytes.size()) {
        const std::uint8_t* chunk = bytes.data() + at;
        const std::size_t size = u32(chunk + 4);
        const std::size_t body = at + 8;
        const std::size_t available = std::min(size, bytes.size() - body);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (have_format)
                return R::fail("WAV file has two format chunks");
            if (available < 16)
                return R::fail("WAV format chunk too short");
            format = u16(chunk + 8);
            channels = u16(chunk + 10);
            rate = u32(chunk + 12);
            bits = u16(chunk + 22);
            if (format == format_extensible) {
                if (available < 40)
                    return R::fail("WAV extensible format chunk too short");
                format = u16(chunk + 8 + 24); // the sub-format GUID starts with the plain format code
            }
            have_format = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = bytes.subspan(body, available);
            have_data = true;
            // The walk ends at the first data chunk, so the format chunk must come before it; one
            // that follows is not seen and the file is refused below.
            break;
        }
        // Must come before the advance: once the size is known to fit, at ends no more than one
        // past the end, for a missing padding byte, and cannot overflow.
        if (size > bytes.size() - body)
            break;
        at = body + size + (size & 1); // chunks are padded to even sizes
    }
    if (!have_format)
        return R::fail("WAV file has no format chunk");
    if (!have_data)
        return R::fail("WAV file has no data chunk");
    // At least one channel also keeps frame_bytes from being zero in the division below.
    if (channels < 1 || channels > max_channels)
        return R::fail("WAV file has " + std::to_string(channels) + " channels (1 to 8 are read)");
    if (rate < 8000 || rate > 768000)
        return R::fail("WAV sample rate " + std::to_string(rate) + " Hz is out of range");
    const bool is_int = format == format_pcm && (bits == 16 || bits == 24 || bits == 32);
    const bool is_float = format == format_float && bits == 32;
    if (!is_int && !is_float)
        return R::fail("WAV encoding not read (format " + std::to_string(format) + ", " +
                       std::to_string(bits) + " bits): 16-, 24- or 32-bit PCM or 32-bit float");

    WavAudio audio;
    audio.sample_rate = static_cast<int>(rate);
    audio.channels = channels;
    const std::size_t width = static_cast<std::size_t>(bits / 8);
    const std::size_t frame_bytes = width * static_cast<std::size_t>(channels);
    // Rounds down to whole frames: 10 bytes of 16-bit stereo hold 10 / 4 = 2 frames, so 4 samples,
    // and the last 2 bytes are dropped.
    const std::size_t count = data.size() / frame_bytes * static_cast<std::size_t>(channels);
    audio.samples.resize(count);
    const std::uint8_t* p = data.data();
    for (std::size_t i = 0; i < count; i++, p += width) {
        float v = 0;
        if (is_float) {
            const std::uint32_t raw = u32(p);
            std::memcpy(&v, &raw, sizeof v);
        } else if (bits == 16) {
            v = static_cast<float>(static_cast<std::int16_t>(u16(p))) / 32768.0f;
        } else if (bits == 24) {
            // The three bytes fill the upper 24 bits so that the shift by 8 carries the sign down:
            // FF FF FF becomes 0xFFFFFF00, which is -256, and then -1.
            const auto raw = static_cast<std::int32_t>(std::uint32_t{p[0]} << 8 | std::uint32_t{p[1]} << 16 |
                                                       std::uint32_t{p[2]} << 24);
            v = static_cast<float>(static_cast<double>(raw >> 8) / 8388608.0);
        } else {
            v = static_cast<float>(static_cast<double>(static_cast<std::int32_t>(u32(p))) / 2147483648.0);
        }
        audio.samples[i] = v;
    }
    return audio;
}

base::Result<WavAudio> read_wav_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return base::Result<WavAudio>::fail("cannot open " + path);
    in.seekg(0, std::ios::end);
    // tellg gives -1 on failure, which the check below catches before the size is used as an
    // unsigned one.
    const auto size = static_cast<std::streamoff>(in.tellg());
    if (size < 0 || static_cast<std::size_t>(size) > max_file_bytes)
        return base::Result<WavAudio>::fail("cannot read " + path + " (too large or unreadable)");
    in.seekg(0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
        return base::Result<WavAudio>::fail("cannot read " + path);
    auto audio = decode_wav(bytes);
    if (!audio.is_ok())
        return base::Result<WavAudio>::fail(path + ": " + audio.error());
    return audio;
}

base::Status write_wav_file(const std::string& path, const WavAudio& audio, bool float32) {
    if (audio.channels < 1 || audio.sample_rate <= 0)
        return base::Status::fail("no channels or no rate to write");
    const std::uint16_t width = float32 ? 4 : 2;
    // The RIFF size field holds the data bytes plus 36, and the sum must fit 32 bits.
    if (audio.samples.size() > (std::size_t{0xFFFFFFFF} - 36) / width)
        return base::Status::fail("too many samples for one WAV file");
    const auto data_bytes = static_cast<std::uint32_t>(audio.samples.size() * width);
    std::string out;
    out.reserve(44 + data_bytes);
    out += "RIFF";
    // The 36 bytes between this field and the samples are 4 for "WAVE", 24 for the format chunk
    // and 8 for the data chunk's header.
    put_u32(out, 36 + data_bytes);
    out += "WAVEfmt ";
    put_u32(out, 16);
    put_u16(out, float32 ? format_float : format_pcm);
    put_u16(out, static_cast<std::uint16_t>(audio.channels));
    put_u32(out, static_cast<std::uint32_t>(audio.sample_rate));
    // Bytes per second, then bytes per frame: 48000 Hz in 16-bit stereo gives 192000 and 4.
    put_u32(out, static_cast<std::uint32_t>(audio.sample_rate) * audio.channels * width);
    put_u16(out, static_cast<std::uint16_t>(audio.channels * width));
    put_u16(out, static_cast<std::uint16_t>(width * 8));
    out += "data";
    put_u32(out, data_bytes);
    for (const float s : audio.samples) {
        if (float32) {
            std::uint32_t raw = 0;
            std::memcpy(&raw, &s, sizeof raw);
            put_u32(out, raw);
        } else {
            const double clipped = std::clamp(static_cast<double>(s), -1.0, 1.0);
            // 1.0 scales to 32768, one more than 16 bits hold, so the inner clamp makes it 32767;
            // -1.0 gives exactly -32768.
            put_u16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(
                             std::clamp(std::lround(clipped * 32768.0), -32768L, 32767L))));
        }
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    // The flush is part of the test because buffered bytes can still fail to reach the file after
    // write has succeeded.
    if (!file || !file.write(out.data(), static_cast<std::streamsize>(out.size())) || !file.flush())
        return base::Status::fail("cannot write " + path);
    return base::Status::ok();
}

} // namespace audio
