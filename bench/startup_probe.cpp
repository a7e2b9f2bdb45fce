// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up time from process start to the first top-level window mapped on
// the X server, for two programs side by side:
//
//   startup_probe RUNS PROGRAM_A PROGRAM_B
//
// Runs them in turn (A B A B ...) in the current folder and prints the
// median, minimum and maximum of each and the ratio of the medians.
#include <xcb/xcb.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double TimeToFirstWindow(xcb_connection_t* connection, const char* program)
{
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    double elapsed = -1;
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY
            && !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect;
        std::free(event);
        if (mapped) {
            elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            break;
        }
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    // Let the unmapping of the closed window pass before the next run.
    usleep(100 * 1000);
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
        std::free(event);
    return elapsed;
}

struct Summary {
    double median, min, max;
};

Summary Summarise(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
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

    std::vector<double> a, b;
    TimeToFirstWindow(connection, argv[2]); // warm-up: file caches
    TimeToFirstWindow(connection, argv[3]);
    for (int i = 0; i < runs; ++i) {
        a.push_back(TimeToFirstWindow(connection, argv[2]));
        b.push_back(TimeToFirstWindow(connection, argv[3]));
    }
    const Summary sa = Summarise(a), sb = Summarise(b);
    std::printf("%-28s median %7.1f ms  (min %.1f, max %.1f)\n", argv[2], sa.median, sa.min, sa.max);
    std::printf("%-28s median %7.1f ms  (min %.1f, max %.1f)\n", argv[3], sb.median, sb.min, sb.max);
    std::printf("ratio of medians: %.2f\n", sa.median / sb.median);
    xcb_disconnect(connection);
    return 0;
}
