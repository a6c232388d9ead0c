#!/bin/sh
# The real program on a virtual X display: it opens on a new document with
# the caption "Wexpan - new tag" and on a tag file with the caption naming
# it, and File > Exit ends it with status 0.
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

check_caption "Wexpan - new tag"

# Named relative to the current folder and in lower case, the name shows
# in the caption just as it was typed.
cd "$work"
printf '"<!--s-->"\r\n"<!--e-->"\r\n"menu"\r\n"%s/a.htm"\r\n' "$work" >site.tag
check_caption "Wexpan - site.tag" "/tag/site.tag/tag/"
