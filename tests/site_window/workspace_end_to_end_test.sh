#!/bin/sh
# The real program opening a site's folder of three tag files as its
# workspace, under a window manager (openbox) on a virtual X display: the
# site's count of what would change, Update All as one run, the count
# again, and Ctrl+W ending the program.
#
#   workspace_end_to_end_test.sh PATH/TO/wexpan
set -eu

for tool in xvfb-run xdotool openbox xclip; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (make deps installs it)"
    exit 77
  fi
done

if [ "${WEXPAN_IN_XVFB:-}" != 1 ]; then
  export WEXPAN_IN_XVFB=1
  exec xvfb-run -a -s '-screen 0 1280x900x24' "$0" "$@"
fi

wexpan=$1
work=$(mktemp -d)
pid=
wm=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "$wm" ] && kill "$wm" 2>/dev/null; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work"
export XDG_CONFIG_HOME="$work/config"
unset XDG_CURRENT_DESKTOP QT_QPA_PLATFORMTHEME

fail() {
  echo "FAIL: $*" >&2
  xdotool search --onlyvisible --name . getwindowname %@ >&2 || true
  exit 1
}

openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!
sleep 1

wait_for_window() {
  timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1
}

wait_until_gone() {
  for _ in $(seq 1 100); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "the window \"$1\" did not close"
}

# The line under the tables, copied: the site's count of what would change.
site_count() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool windowactivate --sync "$window"
  xdotool mousemove --window "$window" 20 $((HEIGHT - 48)) click 1
  sleep 0.2
  xdotool key --clearmodifiers ctrl+a ctrl+c
  sleep 0.3
  xclip -selection clipboard -o 2>/dev/null || true
}

# Three blocks: two library items that share their end tag, and a footer.
site="$work/site"
mkdir -p "$site/blocks" "$site/news"
menu='<!-- #BeginLibraryItem "/menu.lbi" -->'
side='<!-- #BeginLibraryItem "/side.lbi" -->'
end='<!-- #EndLibraryItem -->'
for page in index.html news/a.html news/b.html; do
  printf '<body>\n%s<ul>old</ul>%s\n%s<p>side</p>%s\n<!-- f -->(c)<!-- /f -->\n</body>\n' \
    "$menu" "$end" "$side" "$end" >"$site/$page"
done
printf '<body>\r\n%s<ul>new</ul>%s\r\n</body>\r\n' "$menu" "$end" >"$site/about.html"
quoted() { printf '%s' "$1" | sed 's/"/|||CODEQUOTE|||/g'; }
printf '"%s"\r\n"%s"\r\n"<ul>new</ul>"\r\n"../*.html\r\n../news/*.html\r\n!../news/b.html"\r\n"shared-end-tag"\r\n' \
  "$(quoted "$menu")" "$end" >"$site/blocks/menu.tag"
printf '"%s"\r\n"%s"\r\n"<p>side</p>"\r\n"../index.html"\r\n"shared-end-tag"\r\n' \
  "$(quoted "$side")" "$end" >"$site/blocks/side.tag"
printf '"<!-- f -->"\r\n"<!-- /f -->"\r\n"(c)"\r\n"../index.html\r\n../news/a.html"\r\n' \
  >"$site/blocks/footer.tag"

cd "$site"
"$wexpan" blocks/ &
pid=$!
window=$(wait_for_window "Wexpan - blocks/") || fail "no workspace window"
[ -n "$window" ] || fail "no workspace window"
sleep 1

count=$(site_count)
[ "$count" = "3 pages, 3 blocks: 2 pages of 1 block would change, 1 left out" ] ||
  fail "before the run the workspace says: $count"
echo "ok: the workspace counts what would change"

xdotool windowactivate --sync "$window" key --clearmodifiers ctrl+u
summary=$(wait_for_window "Wexpan") || fail "no summary after Update All"
[ -n "$summary" ] || fail "no summary after Update All"
xdotool windowactivate --sync "$summary" key Return
wait_until_gone "Wexpan"
for page in index.html news/a.html; do
  grep -q '<ul>new</ul>' "$site/$page" || fail "$page was not written"
done
grep -q '<ul>old</ul>' "$site/news/b.html" || fail "news/b.html, left out, was written"
sleep 1
count=$(site_count)
[ "$count" = "3 pages, 3 blocks: 0 pages of 0 blocks would change, 1 left out" ] ||
  fail "after the run the workspace says: $count"
echo "ok: Update All runs every block, and the states follow"

xdotool windowactivate --sync "$window" key --clearmodifiers ctrl+w
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "Ctrl+W did not end the program"
status=0
wait "$pid" || status=$?
pid=
[ "$status" = 0 ] || fail "exit status $status after Ctrl+W"
echo "ok: Ctrl+W closes the workspace and ends the program"
