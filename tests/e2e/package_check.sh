#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as users get it: built with cpack into a scratch folder,
# it must carry the copyright file, the changelog and the sample course, and
# lintian must find no error or warning in it.
#
#   package_check.sh BUILD_DIR
set -euo pipefail

build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log" >&2
  echo "FAILED: cpack" >&2
  exit 1
}
deb=$(ls "$work"/lexidril_*.deb)
contents=$(dpkg-deb -c "$deb")
for file in usr/share/doc/lexidril/copyright usr/share/doc/lexidril/changelog.gz \
  usr/share/lexidril/examples/Začínáme/1.slo usr/share/metainfo/lexidril.metainfo.xml usr/bin/lexidril-launch usr/share/man/man1/lexidril.1.gz \
  etc/xdg/autostart/lexidril-remind.desktop \
  "usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/lexidril/lexidril-overview.so"; do
  grep -q " \./$file\$" <<<"$contents" || { echo "FAILED: $file is not in the package" >&2; exit 1; }
done
# The reminder's autostart entry runs once at login, hidden from menus.
autostart=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./etc/xdg/autostart/lexidril-remind.desktop)
for line in 'Exec=lexidril-launch --remind' 'X-GNOME-Autostart-enabled=true' 'NoDisplay=true'; do
  grep -qx "$line" <<<"$autostart" || { echo "FAILED: the autostart entry lacks $line" >&2; exit 1; }
done
# The learning overview's module draws with Qt Charts: the package must pull it in.
dpkg-deb -f "$deb" Depends | grep -q 'libqt6charts6' || { echo "FAILED: no dependency on libqt6charts6" >&2; exit 1; }
# Qt's own dialogs and menus speak Czech from Qt's translations.
dpkg-deb -f "$deb" Depends | grep -q 'qt6-translations-l10n' || { echo "FAILED: no dependency on qt6-translations-l10n" >&2; exit 1; }
# Errors and warnings fail; the informational tags are shown.
lintian --fail-on error,warning --display-info "$deb"
echo "PASSED: $(basename "$deb")"
