// The audio category of the host's log, and the codes' spellings.
#include "audio_log.h"

#include <QLoggingCategory>
#include <QString>

#include <cstdio>

namespace audio {

namespace {
// The QtWarningMsg threshold is what keeps info lines out of the log until a logging rule enables
// them.
Q_LOGGING_CATEGORY(audio_category, "murmelo.audio", QtWarningMsg)
} // namespace

void log_failure(std::string_view backend, std::string_view call, std::string_view code, LogLevel level) {
    std::string text;
    text.append(backend).append(": ").append(call).append(" failed: ").append(code);
    const QString line = QString::fromStdString(text);
    if (level == LogLevel::info)
        qCInfo(audio_category).noquote() << line;
    else
        qCWarning(audio_category).noquote() << line;
}

std::string hresult_code(std::uint32_t hr) {
    // Exactly "0x", eight digits and the terminating null.
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

std::string os_status_code(std::int32_t status) {
    // Unsigned, so the shifts take the bytes high first whatever the sign: 560226676 is
    // 0x21646174, giving '!', 'd', 'a', 't'.
    const auto bits = static_cast<std::uint32_t>(status);
    const char chars[4] = {static_cast<char>(bits >> 24), static_cast<char>(bits >> 16),
                           static_cast<char>(bits >> 8), static_cast<char>(bits)};
    bool printable = true;
    for (char c : chars)
        printable = printable && c >= 0x20 && c <= 0x7e;
    // One byte outside printable ASCII leaves the number alone: -50 is 0xFFFFFFCE and gives "-50".
    if (!printable)
        return std::to_string(status);
    // The length is passed because chars has no terminating null.
    return "'" + std::string(chars, 4) + "' (" + std::to_string(status) + ")";
}

} // namespace audio
