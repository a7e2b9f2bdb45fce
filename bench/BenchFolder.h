// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fresh temporary folder for a benchmark's data, optionally the current
// folder while it lives (the program keeps its data in the current folder).
// Removed, and the current folder given back, when it goes.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace benchsupport {

class BenchFolder {
public:
    enum class Chdir { No, Yes };

    explicit BenchFolder(Chdir chdir = Chdir::No)
    {
        std::string templ = (std::filesystem::temp_directory_path() / "lexidril-bench-XXXXXX").string();
        if (!::mkdtemp(templ.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = templ;
        if (chdir == Chdir::Yes) {
            previous_ = std::filesystem::current_path();
            std::filesystem::current_path(path_);
        }
    }
    ~BenchFolder()
    {
        std::error_code ec;
        if (!previous_.empty())
            std::filesystem::current_path(previous_, ec);
        std::filesystem::remove_all(path_, ec);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
    std::filesystem::path previous_;
};

} // namespace benchsupport
