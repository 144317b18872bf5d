// A fresh config home per test: points XDG_CONFIG_HOME at a temporary folder and removes it afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

// Gives each test its own config home and the helpers to write and read the config file there as
// raw bytes.
class ConfigHome : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X's in place, so this has to be a writable array.
        char tmpl[] = "/tmp/murmelo-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ignored;
        // Owner rights come back first, because a folder that a test made read-only could not be
        // emptied. A folder that was never created only sets the ignored error.
        std::filesystem::permissions(folder(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(root_, ignored);
    }
    std::filesystem::path folder() const { return root_ / "murmelo"; }
    std::filesystem::path file() const { return folder() / "config.json"; }
    void write_file(const std::string& text) {
        std::filesystem::create_directories(folder());
        std::ofstream(file(), std::ios::binary) << text;
    }
    std::string read_file() const {
        std::ifstream in(file(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path root_;
};
