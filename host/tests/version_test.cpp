// The version lives in CMake's project() line. The copies other tools insist on (npm's package.json and
// its lock file, the README's examples) must say the same, or a release would name two versions.
#include "build_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>

namespace {

std::string read_source(const std::string& name) {
    std::ifstream in(std::string(MURMELO_SOURCE_DIR) + "/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Version, EveryCopyIsCMakes) {
    const std::string version = murmelo::build_settings::version;
    ASSERT_TRUE(std::regex_match(version, std::regex(R"(\d+\.\d+\.\d+)"))) << version;

    const auto package = nlohmann::json::parse(read_source("package.json"));
    EXPECT_EQ(package.at("version"), version) << "package.json";
    const auto lock = nlohmann::json::parse(read_source("package-lock.json"));
    EXPECT_EQ(lock.at("version"), version) << "package-lock.json";
    EXPECT_EQ(lock.at("packages").at("").at("version"), version) << "package-lock.json, the root package";

    // The README names the version where it shows what a build makes.
    const std::string readme = read_source("README.md");
    const std::regex mention(R"((murmelo_|murmelo-|[Vv]ersion )(\d+\.\d+\.\d+))");
    int mentions = 0;
    for (auto it = std::sregex_iterator(readme.begin(), readme.end(), mention); it != std::sregex_iterator();
         ++it, ++mentions)
        EXPECT_EQ((*it)[2].str(), version) << "README.md: " << (*it)[0].str();
    EXPECT_GT(mentions, 0) << "README.md no longer names the version";
}

} // namespace
