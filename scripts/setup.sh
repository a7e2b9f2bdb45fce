# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the other scripts: installs the Debian packages that are missing
# and configures and builds the program into build/.
set -euo pipefail

LEXIDRIL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
LEXIDRIL_BUILD="$LEXIDRIL_ROOT/build"

LEXIDRIL_PACKAGES=(
  g++ cmake make pkg-config
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev libgl-dev dpkg-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libespeak-ng-dev espeak-ng-data libpcaudio-dev
  libxcb1-dev
  # the seeded hash of the review history's card table
  libxxhash-dev
  xvfb xauth xdotool x11-utils fonts-liberation2
  # Qt's own Czech texts (file dialogs, standard buttons, editing menus)
  qt6-translations-l10n
  # the checks of the software-centre metadata and of the Debian package
  appstream lintian
  # the layout check of scripts/test
  clang-format
)

# The extra checks (scripts/sanitize, scripts/fuzz): clang with its sanitizer
# and libFuzzer runtimes, and llvm-symbolizer for readable stack traces.
LEXIDRIL_CHECK_PACKAGES=(
  clang-14 libclang-rt-14-dev llvm-14
)

lexidril_install_packages() {
  local missing=() pkg name status
  # One query for all of them: every start of scripts/run pays for it.
  local -A installed=()
  while IFS=$'\t' read -r name status; do
    if [ "$status" = "install ok installed" ]; then installed[$name]=1; fi
  done < <(dpkg-query -W -f='${Package}\t${Status}\n' "$@" 2>/dev/null || true)
  for pkg in "$@"; do
    [ -n "${installed[$pkg]:-}" ] || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# lexidril_configure [CMAKE OPTIONS...]: configures $LEXIDRIL_BUILD; options not
# given keep the values the folder already has.
lexidril_configure() {
  local werror=OFF
  [ "${CI:-}" = "true" ] && werror=ON
  cmake -S "$LEXIDRIL_ROOT" -B "$LEXIDRIL_BUILD" -DLEXIDRIL_WERROR="$werror" "$@"
}

# lexidril_build [CMAKE OPTIONS...]: configures and builds everything.
lexidril_build() {
  lexidril_configure "$@"
  cmake --build "$LEXIDRIL_BUILD" -j"$(nproc)"
}
