#!/bin/sh
# The real program on a virtual X display: it opens on a new document with
# the caption "Wexpan - new tag" and on a tag file with the caption naming
# it, and File > Exit ends it with status 0. A run over 300 missing pages
# ends in one report window, not a box per page, and leaves the program
# answering.
#
#   window_end_to_end_test.sh PATH/TO/wexpan
set -eu

if [ "${WEXPAN_IN_XVFB:-}" != 1 ]; then
  export WEXPAN_IN_XVFB=1
  exec xvfb-run -a -s '-screen 0 1280x800x24' "$0" "$@"
fi

wexpan=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work"
# The window's settings (place, recent files) stay in the test's folder.
export XDG_CONFIG_HOME="$work/config"

# Starts wexpan with ARGS, waits for a window named exactly CAPTION, then
# ends the program through its File menu (no window manager is running, so
# there is no close box to press).
check_caption() {
  caption=$1
  shift
  "$wexpan" "$@" &
  pid=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --name "^$caption\$") || {
    echo "no window with the caption \"$caption\"; windows:" >&2
    xdotool search --name . getwindowname %@ >&2 || true
    kill "$pid" 2>/dev/null || true
    exit 1
  }
  window=$(echo "$window" | head -n 1)
  name=$(xdotool getwindowname "$window")
  if [ "$name" != "$caption" ]; then
    echo "caption \"$name\", expected \"$caption\"" >&2
    kill "$pid"
    exit 1
  fi
  if [ -n "${run_check:-}" ]; then "$run_check"; fi
  exit_through_menu
}

# File > Exit on $window ends $pid with status 0.
exit_through_menu() {
  # Alt+F opens File; Up wraps round to its last item, Exit.
  xdotool windowfocus --sync "$window" key --delay 100 alt+f Up Return
  status=0
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "File > Exit did not end the program (caption \"$caption\")" >&2
    kill "$pid"
    exit 1
  fi
  wait "$pid" || status=$?
  if [ "$status" != 0 ]; then
    echo "exit status $status after File > Exit (caption \"$caption\")" >&2
    exit 1
  fi
  echo "ok: $caption"
}

# The number of windows shown.
shown_windows() {
  xdotool search --onlyvisible --name . 2>/dev/null | wc -l
}

# Starts Update from the keyboard (Tab order: the two tags, the shared end
# tag box, the between text, the list, Add, Remove, Update) and watches the windows for two
# seconds: besides the main window at most two (progress and report).
# Escape then closes the report.
run_over_missing_pages() {
  xdotool windowfocus --sync "$window"
  sleep 0.3
  xdotool key --delay 50 Tab Tab Tab Tab Tab Tab Tab space
  most=0
  for _ in $(seq 1 20); do
    n=$(shown_windows)
    [ "$n" -gt "$most" ] && most=$n
    sleep 0.1
  done
  if [ "$most" -gt 3 ]; then
    echo "$most windows shown during a run over 300 missing pages:" >&2
    xdotool search --onlyvisible --name . getwindowname %@ >&2 || true
    kill "$pid"
    exit 1
  fi
  report=$(xdotool search --onlyvisible --name '^Wexpan error$' | head -n 1) || {
    echo "no report window after the run" >&2
    kill "$pid"
    exit 1
  }
  xdotool windowfocus --sync "$report" key Escape
  for _ in $(seq 1 50); do
    [ "$(shown_windows)" -le 1 ] && break
    sleep 0.1
  done
  if [ "$(shown_windows)" -gt 1 ]; then
    echo "Escape did not close the report" >&2
    kill "$pid"
    exit 1
  fi
  echo "ok: one report, at most $most windows"
}

check_caption "Wexpan - new tag"

# Named relative to the current folder and in lower case, the name shows
# in the caption just as it was typed.
cd "$work"
printf '"<!--s-->"\r\n"<!--e-->"\r\n"menu"\r\n"%s/a.htm"\r\n' "$work" >site.tag
check_caption "Wexpan - site.tag" "/tag/site.tag/tag/"

# 300 pages that are not there.
names=$(for i in $(seq 1 300); do printf '%s/gone%s.html\r\n' "$work" "$i"; done)
printf '"<!--s-->"\r\n"<!--e-->"\r\n"menu"\r\n"%s"\r\n' "$names" >missing.tag
run_check=run_over_missing_pages check_caption "Wexpan - missing.tag" "/tag/missing.tag/tag/"
