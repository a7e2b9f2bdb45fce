// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of two programs side by side, up to their first top-level window
// mapped on the X server:
//
//   startup_probe RUNS PROGRAM_A PROGRAM_B
//
// Runs them in turn (A B A B ...) in the current folder and prints, for
// each, the median, minimum and maximum of three figures, and the ratio of
// the medians:
//   time     wall-clock time from the start of the process to the map;
//   instr    instructions executed in user space, all threads, until the map
//            (a hardware counter: steady on a busy machine);
//   idle-cpu processor time, all threads, from the start until the program
//            has gone idle after the map (no processor time for 300 ms).
// Without a hardware counter (a virtual machine may have none) the
// instructions are counted by valgrind's callgrind instead: the program runs
// under it, is ended at the map (SIGTERM, on which callgrind still writes
// its totals), and its total of instructions is read.
#include <xcb/xcb.h>

#include <dirent.h>
#include <linux/perf_event.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A child process started stopped: it execs program when Go() is called.
class Child {
public:
    explicit Child(const char* program, const std::vector<std::string>& before = {})
    {
        int fds[2];
        if (pipe(fds) != 0)
            std::exit(1);
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[1]);
            char go;
            if (read(fds[0], &go, 1) != 1)
                _exit(126);
            close(fds[0]);
            std::vector<char*> argv;
            for (const std::string& word : before)
                argv.push_back(const_cast<char*>(word.c_str()));
            argv.push_back(const_cast<char*>(program));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(fds[0]);
        go_ = fds[1];
    }
    pid_t pid() const { return pid_; }
    void Go()
    {
        start_ = Clock::now();
        if (write(go_, "g", 1) != 1)
            std::exit(1);
        close(go_);
    }
    Clock::time_point start() const { return start_; }
    // Ends it (SIGKILL unless told) and returns the processor time of all
    // its threads, in ms.
    double Kill(int signal = SIGKILL)
    {
        kill(pid_, signal);
        struct rusage usage {};
        wait4(pid_, nullptr, 0, &usage);
        const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
        return ms(usage.ru_utime) + ms(usage.ru_stime);
    }

private:
    pid_t pid_;
    int go_ = -1;
    Clock::time_point start_;
};

// Waits for the first top-level window to be mapped.
void WaitForMap(xcb_connection_t* connection)
{
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY
            && !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect;
        std::free(event);
        if (mapped)
            return;
    }
}

// Processor time of every thread of pid so far, in ns (/proc/<pid>/task/*/schedstat).
std::uint64_t ThreadTime(pid_t pid)
{
    const std::string folder = "/proc/" + std::to_string(pid) + "/task";
    std::uint64_t total = 0;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream stat(folder + "/" + entry->d_name + "/schedstat");
            std::uint64_t ns = 0;
            if (stat >> ns)
                total += ns;
        }
        closedir(dir);
    }
    return total;
}

// Let the unmapping of the closed window pass before the next run.
void Settle(xcb_connection_t* connection)
{
    usleep(100 * 1000);
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
        std::free(event);
}

struct Run {
    double ms;
    double idleCpuMs;
};

// Time to the map, then processor time until idle.
Run TimeAndIdle(xcb_connection_t* connection, const char* program)
{
    Child child(program);
    child.Go();
    WaitForMap(connection);
    Run run{std::chrono::duration<double, std::milli>(Clock::now() - child.start()).count(), 0};
    std::uint64_t last = ThreadTime(child.pid());
    auto quietSince = Clock::now();
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() - quietSince < std::chrono::milliseconds(300) && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::uint64_t now = ThreadTime(child.pid());
        if (now - last > 200000) // more than 0.2 ms of work meanwhile
            quietSince = Clock::now();
        last = now;
    }
    run.idleCpuMs = child.Kill();
    Settle(connection);
    return run;
}

// The instructions callgrind counted until the map.
double CallgrindToMap(xcb_connection_t* connection, const char* program)
{
    char out[] = "/tmp/startup-probe-callgrind-XXXXXX";
    const int fd = mkstemp(out);
    if (fd < 0)
        return 0;
    close(fd);
    Child child(program, {"valgrind", "--tool=callgrind", "--quiet", std::string("--callgrind-out-file=") + out});
    child.Go();
    WaitForMap(connection);
    child.Kill(SIGTERM);
    std::ifstream totals(out);
    std::string line;
    double count = 0;
    while (std::getline(totals, line))
        if (line.rfind("totals: ", 0) == 0 || line.rfind("summary: ", 0) == 0)
            count = std::strtod(line.c_str() + line.find(' ') + 1, nullptr);
    unlink(out);
    Settle(connection);
    return count;
}

// User-space instructions of all threads until the map.
double InstructionsToMap(xcb_connection_t* connection, const char* program)
{
    Child child(program);
    perf_event_attr attr{};
    attr.size = sizeof attr;
    attr.type = PERF_TYPE_HARDWARE;
    attr.config = PERF_COUNT_HW_INSTRUCTIONS;
    attr.disabled = 1;
    attr.enable_on_exec = 1;
    attr.inherit = 1;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    const int counter = static_cast<int>(syscall(SYS_perf_event_open, &attr, child.pid(), -1, -1, 0));
    if (counter < 0) {
        child.Go();
        child.Kill();
        return CallgrindToMap(connection, program);
    }
    child.Go();
    WaitForMap(connection);
    // The threads' counts join the process's as they end.
    child.Kill();
    std::uint64_t count = 0;
    if (read(counter, &count, sizeof count) != sizeof count)
        count = 0;
    close(counter);
    Settle(connection);
    return static_cast<double>(count);
}

struct Summary {
    double median, min, max;
};

Summary Summarise(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

void Print(const char* program, const char* what, const char* unit, const std::vector<double>& values)
{
    const Summary s = Summarise(values);
    std::printf("%-28s %-8s median %12.1f %s  (min %.1f, max %.1f)\n", program, what, s.median, unit, s.min, s.max);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s RUNS PROGRAM_A PROGRAM_B\n", argv[0]);
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "cannot connect to the X server\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    const char* programs[] = {argv[2], argv[3]};
    std::vector<double> time[2], instructions[2], idle[2];
    for (const char* program : programs)
        TimeAndIdle(connection, program); // warm-up: file caches
    for (int i = 0; i < runs; ++i) {
        for (int p = 0; p < 2; ++p) {
            const Run run = TimeAndIdle(connection, programs[p]);
            time[p].push_back(run.ms);
            idle[p].push_back(run.idleCpuMs);
            instructions[p].push_back(InstructionsToMap(connection, programs[p]));
        }
    }
    for (int p = 0; p < 2; ++p) {
        Print(programs[p], "time", "ms", time[p]);
        Print(programs[p], "instr", "", instructions[p]);
        Print(programs[p], "idle-cpu", "ms", idle[p]);
    }
    const auto ratio = [](const std::vector<double>& a, const std::vector<double>& b) {
        const double below = Summarise(b).median;
        return below > 0 ? Summarise(a).median / below : 0.0;
    };
    std::printf("ratio of medians: %.2f\n", ratio(time[0], time[1]));
    std::printf("ratio of instructions: %.3f\n", ratio(instructions[0], instructions[1]));
    std::printf("ratio of processor time until idle: %.2f\n", ratio(idle[0], idle[1]));
    xcb_disconnect(connection);
    return 0;
}
