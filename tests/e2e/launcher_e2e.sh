#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installed launcher, from its command line, in a scratch home.
#
#   launcher_e2e.sh CMAKE BUILD_DIR
#
# Installs the build into a scratch prefix and starts the installed
# lexidril-launch there. The real program runs offscreen; /proc tells which
# program the launcher ended in and in which folder.
#
# 1. First start: ~/Lexidril is created and holds the sample course, listed
#    in a new dir.txt (Windows-1250, CR LF); the program runs in it; nothing
#    lands in the home folder itself.
# 2. A later start changes nothing of what the user did there.
# 3. A folder given on the command line takes the place of ~/Lexidril.
# 4. A data folder that already has its dir.txt gets nothing added.
# 5. A folder that cannot be created: an error, and no program.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 CMAKE BUILD_DIR" >&2
  exit 2
fi
cmake=$1
build=$2
work=$(mktemp -d)
app=""
cleanup() {
  [ -z "$app" ] || kill "$app" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*" >&2
  [ ! -s "$work/launch.log" ] || { echo "--- launcher and program output" >&2; tail -n 20 "$work/launch.log" >&2; }
  exit 1
}

"$cmake" --install "$build" --prefix "$work/usr" >"$work/install.log" 2>&1 || {
  cat "$work/install.log" >&2
  fail "cmake --install"
}
launcher="$work/usr/bin/lexidril-launch"
program=$(realpath "$work/usr/bin/lexidril")
examples="$work/usr/share/lexidril/examples"
[ -x "$launcher" ] || fail "no installed launcher"
[ -d "$examples/Začínáme" ] || fail "no installed sample course"
home="$work/home"
mkdir -p "$home"

# start [FOLDER]: runs the launcher in the background with the scratch home,
# from an unrelated folder, and waits until it has become the program.
start() {
  (cd / && exec env HOME="$home" QT_QPA_PLATFORM=offscreen "$launcher" "$@") >"$work/launch.log" 2>&1 &
  app=$!
  local i
  for ((i = 0; i < 2400; i++)); do
    [ "$(readlink "/proc/$app/exe" 2>/dev/null)" = "$program" ] && return
    kill -0 "$app" 2>/dev/null || fail "the launcher ended without starting the program"
    sleep 0.05
  done
  fail "the launcher did not start the program"
}
# Stops the program, which must still be running.
stop() {
  kill -0 "$app" 2>/dev/null || fail "the program ended by itself"
  kill "$app"
  wait "$app" 2>/dev/null || true
  app=""
}
runs_in() {
  [ "$(readlink "/proc/$app/cwd")" = "$(realpath "$1")" ] ||
    fail "the program runs in $(readlink "/proc/$app/cwd"), not in $1"
}
# The list of courses must be exactly these bytes.
lists() {
  [ "$(od -An -tx1 "$1/dir.txt" | tr -d ' \n')" = "$2" ] ||
    fail "$1/dir.txt holds $(od -An -c "$1/dir.txt")"
}
# "Začínáme" in Windows-1250, then CR LF.
sample_list=5a61e8ed6ee16d650d0a

# 1. First start.
start
runs_in "$home/Lexidril"
lists "$home/Lexidril" "$sample_list"
diff -r "$examples/Začínáme" "$home/Lexidril/Začínáme" >/dev/null || fail "the sample course was not copied whole"
[ -w "$home/Lexidril/Začínáme/1.slo" ] || fail "the copied lessons cannot be corrected"
# (Qt and the desktop libraries may keep their own dot folders there.)
[ -z "$(ls "$home" | grep -v -x Lexidril)" ] || fail "the home folder holds more than Lexidril: $(ls "$home")"
[ -z "$(ls -A "$home/Lexidril" | grep -v -x -e dir.txt -e 'Začínáme')" ] ||
  fail "left behind in ~/Lexidril: $(ls -A "$home/Lexidril")"
stop
echo "first start: ~/Lexidril with the sample course, listed in a new dir.txt"

# 2. A later start: the user has removed a lesson and listed a course of
# their own.
rm "$home/Lexidril/Začínáme/3.slo"
printf 'Moje\r\n' >>"$home/Lexidril/dir.txt"
start
runs_in "$home/Lexidril"
lists "$home/Lexidril" "${sample_list}4d6f6a650d0a"
[ ! -e "$home/Lexidril/Začínáme/3.slo" ] || fail "a later start copied the sample course again"
stop
echo "later start: nothing changed"

# 3. A folder given on the command line, not there yet.
start "$work/jinde/Moje kurzy"
runs_in "$work/jinde/Moje kurzy"
lists "$work/jinde/Moje kurzy" "$sample_list"
diff -r "$examples/Začínáme" "$work/jinde/Moje kurzy/Začínáme" >/dev/null || fail "the sample course was not copied whole"
[ -e "$home/Lexidril/Začínáme/3.slo" ] && fail "the given folder was not the one used"
stop
echo "given folder: used in place of ~/Lexidril"

# 4. Data brought along: a folder with its own dir.txt and courses.
mkdir -p "$work/stara/kurz"
printf 'kurz\r\n' >"$work/stara/dir.txt"
start "$work/stara"
runs_in "$work/stara"
lists "$work/stara" 6b75727a0d0a
[ ! -e "$work/stara/Začínáme" ] || fail "the sample course was added to a folder that has its dir.txt"
stop
echo "existing data: nothing added"

# 5. A folder that cannot be created.
touch "$work/soubor"
if env HOME="$home" QT_QPA_PLATFORM=offscreen "$launcher" "$work/soubor/kurzy" >"$work/launch.log" 2>&1; then
  fail "the launcher succeeded with a folder under a file"
fi
grep -q . "$work/launch.log" || fail "no error message for a folder that cannot be created"
echo "folder that cannot be created: $(head -n 1 "$work/launch.log")"

echo "PASSED"
