#!/bin/sh
# install_test.sh CMAKE BUILD_DIR CHECK
# Installs the build into a fresh temporary prefix and runs one CHECK on it:
#   files          each file lands where the desktop and man look for it
#   desktop_entry  desktop-file-validate accepts the entry
#   man_page       the man page formats without a warning
#   options        every option of `wexpan --help` has its entry in the man
#                  page and is named on the help page
#   mime_type      the desktop's type database, built from the installed
#                  MIME file, takes a tag file for ours by its first bytes
#                  and a JSP tag file of the same name for plain text
# Exits 77 (skipped) when the tool a check needs is not installed.
set -eu
cmake=$1
build=$2
check=$3

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
skip() {
  echo "SKIP: $*"
  exit 77
}
need_file() {
  [ -f "$prefix/$1" ] || fail "$1 is not installed"
}

share=$prefix/share
entry=share/applications/wexpan.desktop
mime=share/mime/packages/wexpan.xml
page=share/man/man1/wexpan.1
tag_type=application/x-wexpan-tag

# Width and height of a PNG, from its header.
png_size() {
  od -An -tu1 -j16 -N8 "$1" |
    awk '{ printf "%dx%d", $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'
}

check_files() {
  [ -x "$prefix/bin/wexpan" ] || fail "bin/wexpan is not installed as a program"
  shown=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/wexpan" --version)
  version=${shown#Wexpan }
  case $shown in
  "Wexpan "?*) ;;
  *) fail "--version printed '$shown'" ;;
  esac

  # The window lives in a program of its own, which bin/wexpan starts from
  # its own place: bin/wexpan itself maps no Qt library.
  window=$prefix/libexec/wexpan/wexpan-window
  [ -x "$window" ] || fail "libexec/wexpan/wexpan-window is not installed as a program"
  [ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$window" --version)" = "$shown" ] ||
    fail "wexpan-window is another version than wexpan"
  if command -v ldd >/dev/null && ldd "$prefix/bin/wexpan" | grep -qi 'libQt'; then
    fail "bin/wexpan links a Qt library"
  fi

  need_file "$entry"
  grep -qx 'Exec=wexpan %f' "$prefix/$entry" || fail "$entry does not pass one file to wexpan"
  grep -qx 'Icon=wexpan' "$prefix/$entry" || fail "$entry does not name the icon wexpan"
  grep -q "^MimeType=.*$tag_type;" "$prefix/$entry" || fail "$entry does not open $tag_type"

  for size in 16 32 48 64 128 256; do
    icon=share/icons/hicolor/${size}x${size}/apps/wexpan.png
    need_file "$icon"
    got=$(png_size "$prefix/$icon")
    [ "$got" = "${size}x${size}" ] || fail "$icon is $got"
  done
  need_file share/icons/hicolor/scalable/apps/wexpan.svg
  grep -q '<svg' "$share/icons/hicolor/scalable/apps/wexpan.svg" || fail "the scalable icon is no SVG"

  need_file "$mime"
  if command -v xmllint >/dev/null; then
    glob=$(xmllint --xpath "string(//*[local-name()='mime-type'][@type='$tag_type']/*[local-name()='glob']/@pattern)" "$prefix/$mime") ||
      fail "$mime is not well-formed XML"
  else
    grep -q "<mime-type type=\"$tag_type\">" "$prefix/$mime" || fail "$mime does not define $tag_type"
    glob=$(sed -n 's/.*<glob pattern="\([^"]*\)".*/\1/p' "$prefix/$mime")
  fi
  [ "$glob" = '*.tag' ] || fail "$mime gives $tag_type the glob '$glob'"

  help=share/doc/wexpan/wexpan-help.html
  need_file "$help"
  grep -q "Version $version\." "$prefix/$help" || fail "$help does not name version $version"

  need_file "$page"
  for section in NAME SYNOPSIS OPTIONS '"EXIT STATUS"' FILES '"SEE ALSO"'; do
    grep -qx "\.SH $section" "$prefix/$page" || fail "$page has no section $section"
  done
  grep -q "^\.TH WEXPAN 1 .*\"Wexpan $version\"" "$prefix/$page" || fail "$page does not name version $version"
}

check_desktop_entry() {
  command -v desktop-file-validate >/dev/null ||
    skip "desktop-file-validate is not installed (Debian: desktop-file-utils)"
  need_file "$entry"
  out=$(desktop-file-validate "$prefix/$entry" 2>&1) || fail "desktop-file-validate: $out"
  case $out in
  *error:* | *warning:*) fail "desktop-file-validate: $out" ;;
  esac
  [ -z "$out" ] || echo "$out"
}

check_man_page() {
  need_file "$page"
  if command -v groff >/dev/null; then
    warnings=$(groff -man -Tutf8 -ww -z "$prefix/$page" 2>&1)
    [ -z "$warnings" ] || fail "groff: $warnings"
    groff -man -Tutf8 -P-cbou "$prefix/$page" 2>/dev/null | grep -q 'EXIT STATUS' || fail "groff shows no EXIT STATUS"
  elif command -v man >/dev/null; then
    MANWIDTH=80 man -l "$prefix/$page" 2>&1 | grep -q 'EXIT STATUS' || fail "man -l cannot show $page"
  else
    skip "neither groff nor man is installed"
  fi
}

# The options `wexpan --help` prints: every --word in it, and the one-dash
# options of its list (a one-dash word in its prose, such as patch's -p0,
# is no option of ours).
help_options() {
  usage=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/wexpan" --help) || fail "wexpan --help failed"
  {
    printf '%s\n' "$usage" | grep -oE -- '--[a-z][a-z-]*'
    printf '%s\n' "$usage" | sed -n 's/^ *\(-[A-Za-z]\),.*/\1/p'
  } | sort -u
}

check_options() {
  need_file "$page"
  help=share/doc/wexpan/wexpan-help.html
  need_file "$help"
  options=$(help_options)
  [ -n "$options" ] || fail "wexpan --help names no option"
  # The tags of the man page's lists (the line after each .TP), its dashes
  # and font changes undone: an option has an entry there, not just a mention.
  entries=$(sed 's/\\-/-/g; s/\\f[BIRP]//g' "$prefix/$page" | awk 'tag { print; tag = 0 } /^\.TP/ { tag = 1 }')
  for option in $options; do
    printf '%s\n' "$entries" | grep -qE -- "(^|[^a-z-])$option([^a-z-]|\$)" ||
      fail "$page has no entry for $option"
    grep -qE -- "<code>$option</code>" "$prefix/$help" || fail "$help does not name $option"
  done
}

check_mime_type() {
  command -v update-mime-database >/dev/null || skip "update-mime-database is not installed (Debian: shared-mime-info)"
  command -v gio >/dev/null || skip "gio is not installed (Debian: libglib2.0-bin)"
  [ -f /usr/share/mime/packages/freedesktop.org.xml ] || skip "the desktop's MIME types are not installed (Debian: shared-mime-info)"
  need_file "$mime"
  # The desktop's own types beside ours: the ties are between them.
  data=$prefix/mime-data
  mkdir -p "$data/mime/packages"
  cp /usr/share/mime/packages/freedesktop.org.xml "$prefix/$mime" "$data/mime/packages/"
  update-mime-database "$data/mime" >/dev/null 2>&1 || fail "update-mime-database refused $mime"
  files=$prefix/files
  mkdir "$files"
  printf '"<!--nav-->"\r\n"<!--/nav-->"\r\n"<p>menu</p>"\r\n"a.html\r\nb.html"\r\n' >"$files/site.tag"
  printf '"<!--nav-->"\n"<!--/nav-->"\n"x"\n"a.html"\n' >"$files/typed-by-hand.tag"
  printf '<%%@ tag body-content="empty" %%>\n<%%@ attribute name="title" %%>\n<h1>${title}</h1>\n' >"$files/header.tag"
  printf '"a","b"\n' >"$files/quoted"
  for case in site.tag:$tag_type typed-by-hand.tag:$tag_type header.tag:text/plain quoted:text/plain; do
    name=${case%%:*}
    want=${case#*:}
    got=$(XDG_DATA_DIRS=$data XDG_DATA_HOME=$prefix/no-home gio info -a standard::content-type "$files/$name" |
      sed -n 's/.*standard::content-type: //p')
    [ "$got" = "$want" ] || fail "$name is taken for '$got', not $want"
  done
}

case $check in
mime_type) check_mime_type ;;
files) check_files ;;
desktop_entry) check_desktop_entry ;;
man_page) check_man_page ;;
options) check_options ;;
*) fail "unknown check '$check'" ;;
esac
echo "PASS: $check"
