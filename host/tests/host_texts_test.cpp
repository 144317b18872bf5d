// The host's own texts: what the page may send, and the translator that hands them to the shell's messages.
#include "commands_args.h"
#include "host_texts.h"
#include "render_recovery.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace murmelo;
using nlohmann::json;

namespace {

// A complete set of arguments that decodes. Each call returns a new object, so a test can spoil
// one key and know that the refusal comes from it.
json german() {
    return {{"open", "Öffnen"},
            {"mini_mode", "Mini-Modus"},
            {"quit", "Beenden"},
            {"window_stopped", "Das Fenster von %1 ist zweimal kurz hintereinander abgestürzt."},
            {"reload", "Neu laden"},
            {"language", "de-AT"}};
}

} // namespace

TEST(HostTexts, DecodesOneLineTextsWithOneNameMarker) {
    auto ok = commands::decode_set_host_texts(german());
    ASSERT_TRUE(ok.is_ok()) << ok.error();
    EXPECT_EQ(ok.value().quit, "Beenden");
    EXPECT_EQ(ok.value().window_stopped, "Das Fenster von %1 ist zweimal kurz hintereinander abgestürzt.");

    struct Case {
        const char* key;
        json value;
        const char* error;
    };
    // A nullptr value means the key is left out, not sent as null. Blank text counts as empty, and
    // one character over the limit is refused. U+202E, which turns the direction of the text after
    // it, is treated like a control character. window_stopped needs %1 exactly once and no other
    // numbered marker, so "%1 stopped %2 times." fails.
    const Case cases[] = {
        {"open", nullptr,
         "`open` for command `set_host_texts`: command set_host_texts missing required key open"},
        {"quit", 3, "`quit` for command `set_host_texts`: invalid type: integer `3`, expected a string"},
        {"quit", "  ", "`quit` for command `set_host_texts`: empty"},
        {"mini_mode", std::string(commands::kHostTextMaxLength + 1, 'a'),
         "`mini_mode` for command `set_host_texts`: longer than 200 characters"},
        {"reload", "Neu\nladen", "`reload` for command `set_host_texts`: holds a control character"},
        {"open", "\u202eneffnÖ", "`open` for command `set_host_texts`: holds a control character"},
        {"window_stopped", "The window stopped.",
         "`window_stopped` for command `set_host_texts`: expected one \"%1\" for the name"},
        {"window_stopped", "%1 and %1 again.",
         "`window_stopped` for command `set_host_texts`: expected one \"%1\" for the name"},
        {"window_stopped", "%2 stopped.",
         "`window_stopped` for command `set_host_texts`: expected one \"%1\" for the name"},
        {"window_stopped", "%1 stopped %2 times.",
         "`window_stopped` for command `set_host_texts`: expected one \"%1\" for the name"},
        {"language", nullptr,
         "`language` for command `set_host_texts`: command set_host_texts missing required key language"},
        {"language", "de AT",
         "`language` for command `set_host_texts`: expected a language tag such as zh-CN"},
        {"language", "", "`language` for command `set_host_texts`: expected a language tag such as zh-CN"},
    };
    for (const auto& c : cases) {
        json args = german();
        if (c.value.is_null())
            args.erase(c.key);
        else
            args[c.key] = c.value;
        // The table leaves out the prefix that is common to these errors; it is added here.
        EXPECT_EQ(commands::decode_set_host_texts(args).error(), std::string("invalid args ") + c.error)
            << args.dump();
    }
    // A percent sign of the language's own, not followed by a digit, is text.
    json percent = german();
    // Here "%100" means a hundred percent, but a digit follows the sign. QString::arg takes
    // markers of up to two digits and would see %10 in it, so the text is refused. In the next one
    // a space follows the sign, and it passes.
    percent["window_stopped"] = "%1 penceresi %100'den az çalıştı.";
    EXPECT_FALSE(commands::decode_set_host_texts(percent).is_ok());
    percent["window_stopped"] = "%1 stopped (100 % sure).";
    EXPECT_TRUE(commands::decode_set_host_texts(percent).is_ok());
}

TEST(HostTexts, TheShellsMessageReadsEnglishUntilThePageSpeaksThenThePages) {
    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so these
    // are locals declared before app, and the name is a writable array.
    int argc = 1;
    char name[] = "murmelo_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    // Qt installs translators on the application object, so app has to exist by now.
    host_texts::install_translator();
    // Looks a text up as Qt does, by context and English source. The marker is filled in by arg()
    // after the lookup, which is why a translation has to bring its own %1.
    const auto shell_text = [](const char* source) { return QCoreApplication::translate("QObject", source); };

    EXPECT_EQ(host_texts::current().quit, "Quit");
    EXPECT_EQ(shell_text(shell::RenderRecovery::kStoppedText).arg("Murmelo"),
              "Murmelo's window stopped working twice in a short time.");
    EXPECT_EQ(shell_text(shell::RenderRecovery::kReloadText), "Reload");

    int heard = 0;
    // Registered before the texts are set, as the count is checked straight after. No event loop
    // runs in this test, so the handler must be called from within set() itself, and once.
    host_texts::on_changed([&heard] { ++heard; });
    host_texts::set(commands::decode_set_host_texts(german()).value());
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(host_texts::current().open, "Öffnen");
    EXPECT_EQ(shell_text(shell::RenderRecovery::kStoppedText).arg("Murmelo"),
              "Das Fenster von Murmelo ist zweimal kurz hintereinander abgestürzt.");
    EXPECT_EQ(shell_text(shell::RenderRecovery::kReloadText), "Neu laden");
    // Texts the page has no word for stay as the shell wrote them.
    EXPECT_EQ(shell_text("Something else"), "Something else");
}

TEST(HostTexts, IdeographsInTheFormsOfTheTextsOwnRegion) {
    struct Case {
        const char* language;
        const char* first;
    };
    // The language picks the family, as the same code points are drawn differently in Chinese,
    // Japanese and Korean. Singapore shares the simplified forms with mainland China, and a tag
    // without a region, such as "ja", is enough.
    for (const Case& c : {Case{"zh-CN", "Noto Sans CJK SC"}, Case{"zh-SG", "Noto Sans CJK SC"},
                          Case{"ja", "Noto Sans CJK JP"}, Case{"ko-KR", "Noto Sans CJK KR"}}) {
        const auto families = host_texts::ideograph_families(c.language);
        // Asserted, not just expected, because front() on an empty list is undefined.
        ASSERT_FALSE(families.empty()) << c.language;
        EXPECT_EQ(families.front(), c.first) << c.language;
    }
    // Languages written without ideographs get an empty list, not some default family.
    for (const char* other : {"en", "de-AT", "tr", "ru"})
        EXPECT_TRUE(host_texts::ideograph_families(other).empty()) << other;
}
