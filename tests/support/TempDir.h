// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fresh temporary folder for one test; optionally made the current folder
// for the test's lifetime (the program keeps its data in the current folder).
#include <string>
#include <vector>

namespace testsupport {

class TempDir {
public:
    enum class Chdir { No, Yes };
    explicit TempDir(Chdir chdir = Chdir::No);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
    std::string previous_;
};

// Whole-file helpers for fixtures and assertions (bytes as they stand).
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);
// Every entry of a folder, hidden ones included (a left-over temporary file
// would be hidden), sorted.
std::vector<std::string> Entries(const std::string& folder);

// While alive, the calling thread obeys file permissions as an ordinary user
// would, although the tests run as root (it drops the capabilities that let
// root ignore them or give a file away to another owner, and takes them back
// at the end).
class PermissionsObeyed {
public:
    PermissionsObeyed();
    ~PermissionsObeyed();
    PermissionsObeyed(const PermissionsObeyed&) = delete;
    PermissionsObeyed& operator=(const PermissionsObeyed&) = delete;

private:
    unsigned saved_[2] = {};
};

// While alive, files cannot grow past limit bytes: a write beyond it fails
// with EFBIG part-way (the signal that would end the process is ignored).
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long limit);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long savedSoft_ = 0;
    void (*savedHandler_)(int) = nullptr;
};

// Runs fn on a thread that has given up the capabilities that let root
// ignore file permissions, so permission failures can be tested as root.
void RunWithoutRootOverride(void (*fn)(void*), void* arg);
template <class F> void WithoutRootOverride(F&& f)
{
    RunWithoutRootOverride([](void* p) { (*static_cast<F*>(p))(); }, &f);
}

} // namespace testsupport
