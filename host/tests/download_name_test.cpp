// Download names: the page's suggestion is reduced to a plain file name and never replaces a file.
#include "download_name.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using base::safe_download_name;
using base::unused_download_path;

// Runs the two steps a download name goes through: safe_download_name reduces a suggestion to a
// bare name, and unused_download_path finds a free path for a name in a folder. The second is
// tried on a real temporary folder, because its answer depends on which files exist.
TEST(DownloadName, KeepsOnlyAPlainFileName) {
    const std::pair<const char*, const char*> cases[] = {
        {"murmelo-sessions-2026-12-15.csv", "murmelo-sessions-2026-12-15.csv"},
        {"../../.bashrc", "bashrc"},
        {"/etc/passwd", "passwd"},
        {"..\\..\\evil.csv", "evil.csv"},
        {"a\nb\tc.csv", "abc.csv"},
        {"C:report.csv", "Creport.csv"},
        {"...", "download"},
        {"", "download"},
        {"  spaced name.csv ", "spaced name.csv"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(safe_download_name(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(DownloadName, NeverReplacesAnExistingFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    EXPECT_EQ(unused_download_path(folder, "s.csv"), QDir(folder).filePath("s.csv"));
    // With s.csv and s (1).csv taken, the count moves on to s (2).csv. The number goes before the
    // extension, or at the end when there is none.
    for (const char* taken : {"s.csv", "s (1).csv", "noext"}) {
        QFile f(QDir(folder).filePath(taken));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(unused_download_path(folder, "s.csv"), QDir(folder).filePath("s (2).csv"));
    EXPECT_EQ(unused_download_path(folder, "noext"), QDir(folder).filePath("noext (1)"));
}
