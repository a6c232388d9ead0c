#!/bin/sh
# F1 from an installed program finds its help page, wherever the tree was
# installed or unpacked: the window program sits in PREFIX/libexec/wexpan
# and the page in PREFIX/share/doc/wexpan, whatever prefix the build was
# configured for.
#
#   installed_help_test.sh install CMAKE BUILD_DIR
#       from `cmake --install` into a fresh temporary prefix
#   installed_help_test.sh package PACKAGE_DIR
#       from the Debian package made into PACKAGE_DIR, unpacked into a
#       temporary folder
#
# The desktop's opener is a stand-in that writes down what it was asked to
# open, so no browser starts. Exits 77 (skipped) when a tool is missing or,
# for the package, when no package was built.
set -eu

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
skip() {
  echo "SKIP: $*"
  exit 77
}

for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (make deps installs it)"
done
if [ "${WEXPAN_IN_XVFB:-}" != 1 ]; then
  export WEXPAN_IN_XVFB=1
  exec xvfb-run -a -s '-screen 0 1024x768x24' "$0" "$@"
fi

work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
case $1 in
install)
  prefix=$work/prefix
  "$2" --install "$3" --prefix "$prefix" >/dev/null
  ;;
package)
  command -v dpkg-deb >/dev/null 2>&1 || skip "dpkg-deb is not installed"
  deb=$(ls "$2"/wexpan_*.deb 2>/dev/null | head -n 1) || true
  [ -n "$deb" ] || skip "no package was built in $2"
  dpkg-deb -x "$deb" "$work/root"
  prefix=$work/root/usr
  ;;
*) fail "unknown tree '$1'" ;;
esac
[ -x "$prefix/libexec/wexpan/wexpan-window" ] || fail "no window program in $prefix/libexec/wexpan"
page=$prefix/share/doc/wexpan/wexpan-help.html
[ -f "$page" ] || fail "no help page at $page"

mkdir "$work/bin"
cat >"$work/bin/xdg-open" <<STUB
#!/bin/sh
printf '%s\n' "\$*" >>"$work/opened"
STUB
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"
export XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work/config" HOME="$work"
unset XDG_CURRENT_DESKTOP QT_QPA_PLATFORMTHEME BROWSER

cd "$work"
"$prefix/bin/wexpan" &
pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Wexpan - new tag$' | head -n 1) ||
  fail "no main window"
[ -n "$window" ] || fail "no main window"
xdotool windowfocus --sync "$window"
sleep 0.3
xdotool key F1
for _ in $(seq 1 100); do
  [ -s "$work/opened" ] && break
  sleep 0.1
done
[ -s "$work/opened" ] || {
  xdotool search --onlyvisible --name . getwindowname %@ >&2 || true
  fail "F1 opened nothing"
}
opened=$(head -n 1 "$work/opened")
[ "$opened" = "file://$page" ] || fail "F1 opened '$opened', not file://$page"
echo "PASS: F1 opens $page from the $1 tree"
