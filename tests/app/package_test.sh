#!/bin/sh
# package_test.sh CPACK BUILD_DIR SOURCE_DIR VERSION WORK_DIR CHECK
# Makes the Debian package of the build into WORK_DIR and checks it:
#   build      CPack makes WORK_DIR/wexpan_VERSION_ARCH.deb (the others need it)
#   files      unpacked with dpkg-deb -x, every file lands where the desktop,
#              man and the package tools look for it, and nothing else does
#   metainfo   the AppStream data names the licences, this release and a
#              screenshot, and appstreamcli accepts it together with the
#              desktop entry it names
#   lintian    lintian finds no error in the package
# Exits 77 (skipped) when the tool a check needs is not installed.
set -eu
cpack=$1
build=$2
source=$3
version=$4
work=$5
check=$6

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
skip() {
  echo "SKIP: $*"
  exit 77
}

arch=$(dpkg --print-architecture)
deb=$work/wexpan_${version}_$arch.deb

check_build() {
  rm -rf "$work"
  mkdir -p "$work"
  # Into a folder of its own, so that no package from an earlier build
  # passes for this one.
  "$cpack" --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$work/cpack.log")"
  [ -f "$deb" ] || fail "cpack made no $(basename "$deb"): $(ls "$work")"
}

need_package() {
  [ -f "$deb" ] || fail "$deb is missing: the package_build test made none"
}

check_files() {
  need_package
  root=$(mktemp -d)
  trap 'rm -rf "$root"' EXIT
  dpkg-deb -x "$deb" "$root"

  field() { dpkg-deb -f "$deb" "$1"; }
  [ "$(field Package)" = wexpan ] || fail "the package is called '$(field Package)'"
  [ "$(field Version)" = "$version" ] || fail "the package has version '$(field Version)'"
  # dpkg-shlibdeps found the libraries the program links.
  for library in libc6 libqt6widgets6; do
    field Depends | grep -qE "(^|[ ,])$library( |,|$)" || fail "Depends does not name $library: $(field Depends)"
  done

  # Everything under /usr: a file put in by its build path would land
  # elsewhere.
  stray=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -v -e '^\./usr/' -e '^\./$' || true)
  [ -z "$stray" ] || fail "files outside /usr: $stray"

  shown=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/wexpan" --version)
  [ "$shown" = "Wexpan $version" ] || fail "the packaged program says '$shown'"
  [ -x "$root/usr/libexec/wexpan/wexpan-window" ] || fail "the window program is not in the package"

  usr=$root/usr/share
  for file in applications/wexpan.desktop mime/packages/wexpan.xml icons/hicolor/scalable/apps/wexpan.svg \
    doc/wexpan/wexpan-help.html doc-base/wexpan metainfo/io.github.wexpan.wexpan.metainfo.xml; do
    [ -f "$usr/$file" ] || fail "/usr/share/$file is not in the package"
  done
  for size in 16 32 48 64 128 256; do
    [ -f "$usr/icons/hicolor/${size}x$size/apps/wexpan.png" ] || fail "no $size pixel icon"
  done

  # Debian's own habits: man page and changelog compressed, the changelog's
  # newest entry for this version.
  gzip -t "$usr/man/man1/wexpan.1.gz" || fail "the man page is not compressed"
  zcat "$usr/man/man1/wexpan.1.gz" | grep -q "^\.TH WEXPAN 1 .*\"Wexpan $version\"" ||
    fail "the man page does not name version $version"
  newest=$(zcat "$usr/doc/wexpan/changelog.gz" | head -n 1)
  case $newest in
  "wexpan ($version) "*) ;;
  *) fail "the changelog's newest entry is '$newest'" ;;
  esac

  # The copyright file is machine-readable and carries the licence of
  # LICENSE word for word.
  copyright=$usr/doc/wexpan/copyright
  head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
  grep -qx 'License: Expat' "$copyright" || fail "the copyright file does not name the MIT (Expat) licence"
  sed -n '/^Permission is hereby granted/,$p' "$source/LICENSE" >"$root/licence"
  sed -n '/^ Permission is hereby granted/,$p' "$copyright" | sed 's/^ //; s/^\.$//' >"$root/copied"
  cmp -s "$root/licence" "$root/copied" || fail "the copyright file's terms differ from LICENSE: $(diff "$root/licence" "$root/copied")"
}

check_metainfo() {
  command -v appstreamcli >/dev/null || skip "appstreamcli is not installed (Debian: appstream)"
  command -v xmllint >/dev/null || skip "xmllint is not installed (Debian: libxml2-utils)"
  need_package
  root=$(mktemp -d)
  trap 'rm -rf "$root"' EXIT
  dpkg-deb -x "$deb" "$root"
  # What software centres read: licences, the release, the screenshot.
  metainfo=$root/usr/share/metainfo/io.github.wexpan.wexpan.metainfo.xml
  xpath() { xmllint --xpath "string($1)" "$metainfo"; }
  [ "$(xpath /component/id)" = io.github.wexpan.wexpan ] || fail "the AppStream ID is '$(xpath /component/id)'"
  [ "$(xpath /component/project_license)" = MIT ] || fail "project_license is '$(xpath /component/project_license)'"
  [ "$(xpath /component/metadata_license)" = CC0-1.0 ] || fail "metadata_license is '$(xpath /component/metadata_license)'"
  [ "$(xpath '/component/releases/release[1]/@version')" = "$version" ] ||
    fail "the newest AppStream release is '$(xpath '/component/releases/release[1]/@version')'"
  screenshot=$(xpath "/component/screenshots/screenshot[@type='default']/image")
  case $screenshot in
  https://*/v$version/*.png) ;;
  *) fail "the screenshot's address '$screenshot' is no https address of a PNG at the release's tag" ;;
  esac

  # The tree, not the file alone: the desktop entry the data names must be
  # there too. No network here, so the screenshot is not fetched.
  appstreamcli validate-tree --no-net --strict "$root" || fail "appstreamcli finds fault with the AppStream data"
}

check_lintian() {
  command -v lintian >/dev/null || skip "lintian is not installed (Debian: lintian)"
  need_package
  lintian --fail-on error "$deb" 2>&1 || fail "lintian finds errors"
}

case $check in
build) check_build ;;
files) check_files ;;
metainfo) check_metainfo ;;
lintian) check_lintian ;;
*) fail "unknown check '$check'" ;;
esac
echo "PASS: $check"
