// The WAV reader: the encodings it takes, what it writes back, and clear errors for what it refuses.
#include "audio_test_support.h"
#include "wav_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Builds WAV files byte by byte in memory and checks how the reader decodes or refuses them, then
// sends audio through the writer and back from disk. The two put overloads append little-endian
// numbers and four-letter chunk tags, and wav_bytes strings them into a whole file. The decoding
// and refusal tests run tables of such files, some cut or spliced afterwards at fixed offsets, so
// those tests depend on the exact layout wav_bytes produces.
void put(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    // Lowest byte first: 48000, or 0xBB80, in four bytes becomes 80 BB 00 00. More than four bytes
    // would shift a 32-bit value by its full width, which is undefined.
    for (int i = 0; i < bytes; i++)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put(std::vector<std::uint8_t>& out, const char* tag) {
    // Exactly four characters are read, so shorter tags need padding, as "fmt " has.
    for (int i = 0; i < 4; i++)
        out.push_back(static_cast<std::uint8_t>(tag[i]));
}

// A WAV file made by hand: format chunk (plain or extensible), an odd-sized chunk before the data, the data.
std::vector<std::uint8_t> wav_bytes(std::uint16_t format, int channels, std::uint32_t rate, int bits,
                                    const std::vector<std::uint8_t>& data, bool extensible = false) {
    std::vector<std::uint8_t> out;
    put(out, "RIFF");
    put(out, 0, 4); // sizes in the RIFF header are not relied on
    put(out, "WAVE");
    put(out, "fmt ");
    // The extensible form adds 24 bytes to the plain 16: a 2-byte length and the 22 bytes it
    // counts.
    put(out, extensible ? 40 : 16, 4);
    // 0xFFFE marks the extensible form; the real encoding then stands in the sub-format below.
    put(out, extensible ? 0xFFFE : format, 2);
    put(out, static_cast<std::uint32_t>(channels), 2);
    put(out, rate, 4);
    // Bytes per second, then bytes per frame: 16-bit mono at 48000 gives 96000 and 2. The division
    // is whole, so 4-bit mono gives 0 for both.
    put(out, rate * static_cast<std::uint32_t>(channels * bits / 8), 4);
    put(out, static_cast<std::uint32_t>(channels * bits / 8), 2);
    put(out, static_cast<std::uint32_t>(bits), 2);
    if (extensible) {
        // These 22 bytes are the valid bits (2), the channel mask (4) and the sub-format (16).
        put(out, 22, 2);
        put(out, static_cast<std::uint32_t>(bits), 2);
        put(out, 3, 4);      // channel mask
        put(out, format, 2); // the sub-format GUID's first two bytes
        for (int i = 0; i < 14; i++)
            out.push_back(0);
    }
    put(out, "LIST");
    // The size leaves out the padding byte. A reader that skips only 3 bytes lands on the padding
    // and misses the data chunk.
    put(out, 3, 4);
    out.insert(out.end(), {'a', 'b', 'c', 0}); // padded to an even size
    // The data chunk comes last, which lets a test remove it by trimming the end.
    put(out, "data");
    put(out, static_cast<std::uint32_t>(data.size()), 4);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

TEST(WavFile, DecodesEveryEncodingToFullScaleFloats) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        int channels;
        std::vector<float> samples;
    };
    const float half_bits = 0.5f;
    // Copying the bits gives the float's exact stored form, which put can then write as an
    // integer.
    std::uint32_t half_raw = 0;
    std::memcpy(&half_raw, &half_bits, 4);
    std::vector<std::uint8_t> float_data;
    put(float_data, half_raw, 4);
    put(float_data, 0xBF800000u, 4); // -1.0f
    // Integers are divided by their negative full scale: 0x4000 is 16384 / 32768 = 0.5, and 0x8000
    // is -1. The largest 16-bit sample therefore stays just below 1. In the cut-short case, five
    // bytes hold one 4-byte stereo frame, and the leftover byte is dropped.
    const std::vector<Case> cases{
        {"16-bit mono",
         wav_bytes(1, 1, 48000, 16, {0x00, 0x40, 0x00, 0x80, 0xFF, 0x7F}),
         1,
         {0.5f, -1.0f, 32767 / 32768.0f}},
        {"24-bit stereo", wav_bytes(1, 2, 44100, 24, {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0}), 2, {0.5f, -0.5f}},
        {"32-bit integer", wav_bytes(1, 1, 96000, 32, {0, 0, 0, 0x40, 0, 0, 0, 0x80}), 1, {0.5f, -1.0f}},
        {"32-bit float", wav_bytes(3, 2, 48000, 32, float_data), 2, {0.5f, -1.0f}},
        {"extensible 16-bit", wav_bytes(1, 1, 48000, 16, {0x00, 0xC0}, true), 1, {-0.5f}},
        {"extensible float", wav_bytes(3, 1, 48000, 32, float_data, true), 1, {0.5f, -1.0f}},
        {"a last frame cut short",
         wav_bytes(1, 2, 48000, 16, {0x00, 0x40, 0x00, 0xC0, 0x00}),
         2,
         {0.5f, -0.5f}},
    };
    for (const auto& c : cases) {
        const auto wav = audio::decode_wav(c.file);
        ASSERT_TRUE(wav.is_ok()) << c.what << ": " << wav.error();
        EXPECT_EQ(wav.value().channels, c.channels) << c.what;
        EXPECT_EQ(wav.value().samples, c.samples) << c.what;
    }
    // A file with an empty data chunk still decodes and keeps its rate.
    EXPECT_EQ(audio::decode_wav(wav_bytes(1, 2, 44100, 24, {})).value().sample_rate, 44100);
}

TEST(WavFile, RefusesWhatItCannotReadWithAReason) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        const char* error;
    };
    auto no_data = wav_bytes(1, 1, 48000, 16, {});
    // With no samples, the last 8 bytes are the data chunk's tag and size.
    no_data.resize(no_data.size() - 8); // drop the data chunk's header
    std::vector<std::uint8_t> no_format{'R', 'I', 'F', 'F', 0,   0,   0, 0, 'W', 'A',
                                        'V', 'E', 'd', 'a', 't', 'a', 0, 0, 0,   0};
    // Which of two formats would hold is anyone's guess.
    auto two_formats = wav_bytes(1, 1, 48000, 16, {});
    // The format chunk starts after the 12-byte RIFF header and takes 8 + 16 bytes, so it ends at
    // 36. It is copied out first because inserting a vector's own range into itself is undefined.
    const std::vector<std::uint8_t> format_chunk(two_formats.begin() + 12, two_formats.begin() + 36);
    two_formats.insert(two_formats.begin() + 36, format_chunk.begin(), format_chunk.end());
    const std::vector<Case> cases{
        {"empty", {}, "not a WAV file"},
        {"two format chunks", two_formats, "two format chunks"},
        {"another RIFF kind", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}, "not a WAV file"},
        {"no format chunk", no_format, "no format chunk"},
        {"no data chunk", no_data, "no data chunk"},
        {"8-bit", wav_bytes(1, 1, 48000, 8, {0x80}), "encoding not read"},
        {"64-bit float", wav_bytes(3, 1, 48000, 64, {}), "encoding not read"},
        {"compressed", wav_bytes(2, 1, 48000, 4, {}), "encoding not read"},
        {"no channels", wav_bytes(1, 0, 48000, 16, {}), "0 channels"},
        {"rate 0", wav_bytes(1, 1, 0, 16, {}), "out of range"},
    };
    for (const auto& c : cases) {
        const auto wav = audio::decode_wav(c.file);
        ASSERT_FALSE(wav.is_ok()) << c.what;
        // Only part of the message is matched, so the wording around it may change.
        EXPECT_NE(wav.error().find(c.error), std::string::npos) << c.what << ": " << wav.error();
    }
}

TEST(WavFile, WritesWhatItReadsAndNamesTheFileInErrors) {
    signals::TempDir dir;
    audio::WavAudio audio;
    audio.sample_rate = 22050;
    audio.channels = 2;
    audio.samples = {0.0f, 0.25f, -0.25f, 1.5f, -1.0f, 0.125f};
    const auto path = (dir.path() / "a.wav").string();
    // True writes floats, so 1.5, beyond full scale, comes back unchanged.
    ASSERT_TRUE(audio::write_wav_file(path, audio, true).is_ok());
    auto read = audio::read_wav_file(path);
    ASSERT_TRUE(read.is_ok()) << read.error();
    EXPECT_EQ(read.value().samples, audio.samples);
    // A frame holds one sample per channel: 6 samples over 2 channels make 3.
    EXPECT_EQ(read.value().frames(), 3u);

    // False writes 16-bit samples, over the same file.
    ASSERT_TRUE(audio::write_wav_file(path, audio, false).is_ok());
    read = audio::read_wav_file(path);
    ASSERT_TRUE(read.is_ok()) << read.error();
    // 16 bits keep these values exactly; 1.5 is clipped to the largest sample.
    EXPECT_EQ(read.value().samples,
              (std::vector<float>{0.0f, 0.25f, -0.25f, 32767 / 32768.0f, -1.0f, 0.125f}));

    const auto missing = audio::read_wav_file((dir.path() / "none.wav").string());
    ASSERT_FALSE(missing.is_ok());
    EXPECT_NE(missing.error().find("none.wav"), std::string::npos) << missing.error();
    // The unnamed stream closes at the end of this statement, so the text is on disk before it is
    // read.
    std::ofstream(dir.path() / "text.wav") << "hello";
    const auto text = audio::read_wav_file((dir.path() / "text.wav").string());
    ASSERT_FALSE(text.is_ok());
    EXPECT_NE(text.error().find("text.wav: not a WAV file"), std::string::npos) << text.error();
}

} // namespace
