// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small helpers shared by the fuzz targets: a scratch folder on a fast file
// system, whole-file writes, and a property check that stops the run with a
// readable message (libFuzzer then saves the input as a crash).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzsupport {

[[noreturn]] inline void Fail(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "\nProperty violated: %s (%s:%d)\n", condition, file, line);
    std::abort();
}

#define FUZZ_CHECK(condition) ((condition) ? static_cast<void>(0) : ::fuzzsupport::Fail(#condition, __FILE__, __LINE__))

// A private folder for this process, in RAM where possible: the targets write
// and flush files on every input. It lies below $LEXIDRIL_FUZZ_SCRATCH when
// set (scripts/fuzz removes that after the run, crash or not), otherwise in
// /dev/shm, and is removed when the process ends normally.
class ScratchFolder {
public:
    ScratchFolder()
    {
        const char* base = std::getenv("LEXIDRIL_FUZZ_SCRATCH");
        struct stat st;
        if (!base || !*base) {
            base = "/dev/shm";
            if (::stat(base, &st) != 0 || !S_ISDIR(st.st_mode) || ::access(base, W_OK) != 0)
                base = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
        }
        std::string templ = std::string(base) + "/lexidril-fuzz-XXXXXX";
        if (!::mkdtemp(templ.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        path_ = templ;
    }
    ~ScratchFolder()
    {
        for (const std::string& name : Entries())
            ::unlink((path_ + "/" + name).c_str());
        ::rmdir(path_.c_str());
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // Every entry but "." and "..", hidden ones included.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        if (DIR* dir = ::opendir(path_.c_str())) {
            while (const dirent* e = ::readdir(dir)) {
                const std::string_view name(e->d_name);
                if (name != "." && name != "..")
                    names.emplace_back(name);
            }
            ::closedir(dir);
        }
        return names;
    }

private:
    std::string path_;
};

// The one scratch folder of a fuzzing run, removed at exit.
inline const ScratchFolder& Scratch()
{
    static const ScratchFolder folder;
    return folder;
}

inline void WriteBytes(const std::string& path, std::string_view bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::perror(path.c_str());
        std::abort();
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            std::perror(path.c_str());
            std::abort();
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

inline std::string ReadBytes(const std::string& path)
{
    std::string bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

inline bool HasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace fuzzsupport
