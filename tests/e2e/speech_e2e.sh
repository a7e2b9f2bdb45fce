#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The speak button of the real program, end to end, on a virtual X server of
# its own and without a sound card.
#
#   speech_e2e.sh PROGRAM
#
# The program runs in a scratch folder holding a course with the lesson
# "dog;pes", with HOME pointing at a folder whose .asoundrc makes ALSA's
# default device a file plugin that pipes everything played into a capture
# file (a pipe into "cat >>" keeps what each opening of the device writes).
#
# 1. Speech works: no message at start-up; "Test" on the main window, then the
#    speak button of the drill window leaves non-silent audio in the capture.
# 2. No speech engine (its data path is an empty folder): exactly one message
#    at start-up; after it the program works: "Test" opens the drill window
#    and every press of the speak button shows a message again and plays
#    nothing.
#
# Needs Xvfb, xauth, xdotool and xprop (scripts/setup.sh installs them).
set -euo pipefail

if [ $# -ne 1 ] || [ ! -x "$1" ]; then
  echo "usage: $0 PROGRAM" >&2
  exit 2
fi
program=$(realpath "$1")
for tool in Xvfb xauth xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "FAILED: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
xserver=""
app=""
cleanup() {
  [ -z "$app" ] || kill "$app" 2>/dev/null || true
  [ -z "$xserver" ] || kill "$xserver" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*" >&2
  if [ -n "${DISPLAY:-}" ]; then
    local w
    for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
      echo "window $w \"$(xdotool getwindowname "$w" 2>/dev/null)\"" \
        "$(xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null)" >&2
    done
  fi
  [ -z "$app" ] || kill -0 "$app" 2>/dev/null || echo "the program has ended" >&2
  for log in "$work"/*.log; do
    [ -s "$log" ] && { echo "--- ${log##*/}" >&2; tail -n 20 "$log" >&2; }
  done
  exit 1
}

# Runs the command until it succeeds; fails the test after the given seconds.
wait_for() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$((${EPOCHREALTIME/./} + seconds * 1000000))
  until "$@"; do
    [ "${EPOCHREALTIME/./}" -lt "$deadline" ] || fail "$what (nothing after ${seconds}s)"
    sleep 0.05
  done
}

# --- The X server: the first free display from a number of our own.
start_x() {
  export XAUTHORITY="$work/Xauthority"
  : > "$XAUTHORITY"
  local n first=$((200 + $$ % 500))
  for ((n = first; n < first + 50; n++)); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    xauth -q add ":$n" . "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
    rm -f "$work/display"
    # Xvfb writes the display number to fd 3 once it accepts clients. It
    # must not reset when the first program leaves: on a busy machine the
    # second one then found no server to connect to.
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset -auth "$XAUTHORITY" -displayfd 3 \
      3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xserver=$!
    local deadline=$((${EPOCHREALTIME/./} + 60000000))
    while kill -0 "$xserver" 2>/dev/null && [ "${EPOCHREALTIME/./}" -lt "$deadline" ]; do
      if grep -q "^$n\$" "$work/display" 2>/dev/null; then
        export DISPLAY=":$n"
        return
      fi
      sleep 0.05
    done
    kill "$xserver" 2>/dev/null || true
    wait "$xserver" 2>/dev/null || true
    xserver=""
  done
  fail "no X server could be started"
}

# --- The program's world.
mkdir -p "$work/data/kurz" "$work/home" "$work/no-voice-data"
printf 'kurz\r\n' > "$work/data/dir.txt"
printf 'dog;pes\r\n' > "$work/data/kurz/1.slo"
capture="$work/capture.raw"
printf 'pcm.!default { type file; slave.pcm "null"; file "| cat >> %s"; format "raw" }\n' "$capture" \
  > "$work/home/.asoundrc"

# launch LOG [NAME=VALUE...]: starts the program in the scratch folder.
launch() {
  local log=$1
  shift
  (cd "$work/data" && exec env -u ESPEAK_DATA_PATH -u SESSION_MANAGER HOME="$work/home" \
    QT_QPA_PLATFORM=xcb PULSE_SERVER=unix:/nonexistent "$@" "$program") >"$work/$log.log" 2>&1 &
  app=$!
}

stop() {
  kill -0 "$app" 2>/dev/null || fail "the program is gone"
  kill "$app"
  wait "$app" 2>/dev/null || true
  app=""
}

# --- The windows. Without a window manager every window sits where the
# program puts it, and client coordinates are the window's own.
visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; }
# The windows titled "Lexidril" of one type: message boxes are dialogs, the
# main window is a normal window.
lexidril_windows() {
  local w type
  for w in $(visible '^Lexidril$'); do
    type=$(xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null) || continue
    [[ $type == *"= _NET_WM_WINDOW_TYPE_$1"* ]] && echo "$w"
  done
  return 0
}
message_boxes() { lexidril_windows DIALOG; }
main_window() { lexidril_windows NORMAL; }
drill_window() { visible '^ $'; }
# one_of NAME: true when exactly one such window is visible; its id in $found.
one_of() {
  local ids
  ids=$("$1")
  [ -n "$ids" ] && [ "$(wc -l <<<"$ids")" -eq 1 ] && found=$ids
}
none_of() { [ -z "$("$1")" ]; }
main_window_or_message() { one_of main_window || ! none_of message_boxes; }

click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
click_test() { click "$1" 219 179; }   # "Test" on the main window
click_speak() { click "$1" 192 74; }   # BitBtn3 on the drill window

# Answers the message box with Return and waits until it has gone.
answer() {
  xdotool windowfocus "$1" key Return
  wait_for 90 "the message box closes on Return" none_of message_boxes
}

# At least 8000 bytes (16-bit samples: some tenths of a second), most of
# them not zero.
audio_captured() {
  [ -f "$capture" ] && [ "$(stat -c %s "$capture")" -gt 8000 ] &&
    [ "$(tr -d '\000' <"$capture" | wc -c)" -gt 4000 ]
}

start_x

# 1. Speech works.
launch speaking
wait_for 90 "the main window appears" main_window_or_message
none_of message_boxes || fail "a message at start-up although the speech engine is there"
one_of main_window || fail "the main window is not there"
main=$found
click_test "$main"
wait_for 90 "\"Test\" opens the drill window" one_of drill_window
drill=$found
[ ! -s "$capture" ] || fail "audio before the speak button was pressed"
click_speak "$drill"
wait_for 90 "the speak button leaves audio in the capture file" audio_captured
none_of message_boxes || fail "a message after speaking"
kill -0 "$app" 2>/dev/null || fail "the program ended after speaking"
echo "spoken: $(stat -c %s "$capture") bytes captured"
stop
rm -f "$capture"

# 2. No speech engine: its data path is an empty folder.
launch silent ESPEAK_DATA_PATH="$work/no-voice-data"
wait_for 90 "a message at start-up" one_of message_boxes
answer "$found"
wait_for 90 "the main window after the start-up message" one_of main_window
main=$found
# A second message would hold the main window (message boxes are modal): the
# drill window opening shows that start-up is over with one message.
click_test "$main"
wait_for 90 "\"Test\" opens the drill window without speech (a second message at start-up?)" one_of drill_window
drill=$found
none_of message_boxes || fail "more than one message at start-up"
for press in 1 2 3; do
  click_speak "$drill"
  wait_for 90 "press $press of the speak button shows a message" one_of message_boxes
  answer "$found"
done
one_of drill_window || fail "the drill window is gone after the messages"
[ ! -s "$capture" ] || fail "audio without a speech engine"
echo "without speech: one message at start-up, one for each of 3 presses"
stop
echo "PASSED"
