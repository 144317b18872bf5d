// The back ends' failure lines: the codes spelt as their systems document them, under the audio category.
#include "audio_log.h"

#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(AudioLog, SpellsCodesAsTheirSystemsDo) {
    EXPECT_EQ(audio::hresult_code(0x88890004u), "0x88890004"); // AUDCLNT_E_DEVICE_INVALIDATED
    EXPECT_EQ(audio::hresult_code(0x80070005u), "0x80070005"); // E_ACCESSDENIED
    EXPECT_EQ(audio::hresult_code(0), "0x00000000");

    struct Case {
        std::int32_t status;
        const char* text;
    };
    const std::vector<Case> statuses{
        {0x21646174, "'!dat' (560226676)"}, // a four-character code
        {-50, "-50"},                       // a plain error number
        {0, "0"},
        {0x7768743f, "'wht?' (2003334207)"},
        {0x00646174, "6578548"}, // a zero byte: no code
    };
    for (const auto& c : statuses)
        EXPECT_EQ(audio::os_status_code(c.status), c.text) << c.status;
}

std::vector<std::string> lines;
std::vector<std::string> categories;

TEST(AudioLog, WarnsUnderTheAudioCategoryAndKeepsOutagesForWhoAsks) {
    lines.clear();
    categories.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            categories.emplace_back(context.category ? context.category : "");
            lines.push_back((type == QtWarningMsg ? "warning " : "other ") + message.toStdString());
        });
    audio::log_failure("wasapi", "IAudioClient::Initialize", audio::hresult_code(0x88890008u));
    // An outage the page already tells of is off unless the rules ask for it.
    audio::log_failure("pulse", "pa_context_connect", "Connection refused", audio::LogLevel::info);
    qInstallMessageHandler(previous);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(categories[0], "murmelo.audio");
    EXPECT_EQ(lines[0], "warning wasapi: IAudioClient::Initialize failed: 0x88890008");
}

} // namespace
