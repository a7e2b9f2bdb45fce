// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TempDir.h"

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace testsupport {

TempDir::TempDir(Chdir chdir)
{
    // mkdtemp replaces the trailing XXXXXX in place, so the template has to be a writable string;
    // it creates the folder with mode 0700.
    std::string templ = (fs::temp_directory_path() / "lexidril-test-XXXXXX").string();
    if (!mkdtemp(templ.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = templ;
    // previous_ is set only with Chdir::Yes, and the destructor uses its emptiness to decide
    // whether to go back.
    if (chdir == Chdir::Yes) {
        previous_ = fs::current_path().string();
        fs::current_path(path_);
    }
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The test goes back to the previous folder before removing, because otherwise the current
    // folder would lie inside path_.
    if (!previous_.empty())
        fs::current_path(previous_, ec);
    // Give back write permission that a test may have taken away.
    for (auto it = fs::recursive_directory_iterator(path_, ec); it != fs::recursive_directory_iterator();
         it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    // The walk covers only the entries below path_. Each folder gets owner rights while the
    // iterator stands on it, before increment steps inside; the root folder gets them here.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    // Every call uses its error_code overload, so the destructor never throws, even for a folder
    // that is already gone.
    fs::remove_all(path_, ec);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    // A missing file leaves in unopened; nothing is inserted and the result is an empty string,
    // not an exception.
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open and a short write both leave out in a failed state, so either one throws here.
    if (!out)
        throw std::runtime_error("cannot write fixture " + path);
}

bool Exists(const std::string& path)
{
    std::error_code ec;
    // symlink_status counts a dangling symbolic link as existing; any error, such as an unreadable
    // parent folder, gives false.
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

namespace {
// All four capability numbers are below 32, so the mask touches only data[0], which holds
// capabilities 0 to 31.
constexpr unsigned kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER)
    | (1u << CAP_CHOWN);
} // namespace

// Capabilities belong to a thread on Linux, and the effective ones can be
// taken back from the permitted set: nothing outside the scope is touched.
PermissionsObeyed::PermissionsObeyed()
{
    // Version 3 of the header carries two 32-bit words per set; pid 0 means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    syscall(SYS_capget, &header, data);
    saved_[0] = data[0].effective;
    saved_[1] = data[1].effective;
    // Only the effective set loses these bits; the permitted set keeps them, which is what lets
    // the destructor take them back.
    data[0].effective &= ~kOverrides;
    syscall(SYS_capset, &header, data);
}

PermissionsObeyed::~PermissionsObeyed()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    syscall(SYS_capget, &header, data);
    data[0].effective = saved_[0];
    data[1].effective = saved_[1];
    syscall(SYS_capset, &header, data);
}

FileSizeLimit::FileSizeLimit(unsigned long limit)
{
    // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of ending the process;
    // the old handler is kept for the destructor.
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit current{};
    getrlimit(RLIMIT_FSIZE, &current);
    savedSoft_ = current.rlim_cur;
    // Only the soft limit changes; the hard limit read back here stays as it was.
    current.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &current);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit current{};
    getrlimit(RLIMIT_FSIZE, &current);
    current.rlim_cur = savedSoft_;
    setrlimit(RLIMIT_FSIZE, &current);
    std::signal(SIGXFSZ, savedHandler_);
}

std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that is missing or unreadable gives an empty list through ec, not an exception.
    for (const auto& entry : fs::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void RunWithoutRootOverride(void (*fn)(void*), void* arg)
{
    std::exception_ptr failure;
    // A separate thread drops the capabilities, so the calling thread keeps its own. An exception
    // escaping the thread function would call std::terminate, so it is carried back instead.
    std::thread worker([&] {
        PermissionsObeyed obeyed;
        try {
            fn(arg);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    // Joining first makes failure safe to read here.
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace testsupport
