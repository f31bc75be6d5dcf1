// A folder of its own for a photo test whose files outside tools judge
// (exiftool, heif-convert, ...): the test is skipped when a tool is
// missing, and the folder is removed afterwards unless KORV_KEEP is set.
// Native build only.
#pragma once

#ifndef _WIN32

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "photo_fixtures.h"

namespace korv::test {

template <typename Base>
class WithToolFolder : public Base {
protected:
    // `name` tells the folder apart: /tmp/korv-<name>-<pid>.
    WithToolFolder(std::string name, std::vector<std::string> tools)
        : name_(std::move(name)), tools_(std::move(tools)) {}

    void SetUp() override {
        for (const std::string& tool : tools_)
            if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " is not installed";
        dir = std::filesystem::temp_directory_path() /
              ("korv-" + name_ + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        if (!dir.empty() && !std::getenv("KORV_KEEP")) std::filesystem::remove_all(dir);
    }

    // Writes `b` as `name` in the folder; its path.
    std::string save(const Bytes& b, const std::string& name) {
        const std::string p = (dir / name).string();
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        return p;
    }

    std::filesystem::path dir;

private:
    std::string name_;
    std::vector<std::string> tools_;
};

}  // namespace korv::test

#endif
