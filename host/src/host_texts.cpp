// The host's own texts in the page's language, and the translator that hands them to the shell.
#include "host_texts.h"

#include "render_recovery.h"

#include <QCoreApplication>
#include <QPointer>
#include <QString>
#include <QTranslator>
#include <vector>

namespace murmelo::host_texts {

namespace {

commands::SetHostTextsArgs english() {
    return {"Open", "Mini Mode", "Quit", shell::RenderRecovery::kStoppedText,
            shell::RenderRecovery::kReloadText};
}

commands::SetHostTextsArgs texts = english();
bool from_page = false;
std::vector<std::function<void()>> listeners;

// Answers the shell's English source texts with the page's; anything else, and everything before the
// page has spoken, is left to the source text.
class PageTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char*, const char* source, const char*, int) const override {
        if (!from_page || !source)
            return {};
        const std::string_view s(source);
        if (s == shell::RenderRecovery::kStoppedText)
            return QString::fromStdString(texts.window_stopped);
        if (s == shell::RenderRecovery::kReloadText)
            return QString::fromStdString(texts.reload);
        return {};
    }

    bool isEmpty() const override { return false; }
};

} // namespace

std::vector<std::string> ideograph_families(const std::string& language) {
    const std::string part = QString::fromStdString(language).section('-', 0, 0).toLower().toStdString();
    if (part == "zh")
        return {"Noto Sans CJK SC", "Source Han Sans SC", "PingFang SC", "Microsoft YaHei"};
    if (part == "ja")
        return {"Noto Sans CJK JP", "Source Han Sans JP", "Hiragino Sans", "Yu Gothic UI", "Meiryo"};
    if (part == "ko")
        return {"Noto Sans CJK KR", "Source Han Sans KR", "Apple SD Gothic Neo", "Malgun Gothic"};
    return {};
}

const commands::SetHostTextsArgs& current() {
    return texts;
}

void set(const commands::SetHostTextsArgs& next) {
    texts = next;
    from_page = true;
    for (const auto& changed : listeners)
        changed();
}

void on_changed(std::function<void()> changed) {
    listeners.push_back(std::move(changed));
}

void install_translator() {
    static QPointer<PageTranslator> translator;
    if (translator || !QCoreApplication::instance())
        return;
    translator = new PageTranslator(QCoreApplication::instance());
    QCoreApplication::installTranslator(translator);
}

} // namespace murmelo::host_texts
