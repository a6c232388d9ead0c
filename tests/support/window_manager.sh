# Sourced by the end-to-end tests that drive the real program under a window
# manager (openbox) on a virtual X display, after they set SCREEN (such as
# 1280x800) and before they use "$1": skips (status 77) without the tools,
# runs the test again inside xvfb-run, makes a work folder that goes with
# the test ($work, with $pid and $wm, the program's and openbox's, killed at
# the end), keeps the desktop's settings and state in it, starts openbox,
# and gives fail, wait_for_window and wait_until_gone.
for tool in xvfb-run xdotool openbox xclip; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (make deps installs it)"
    exit 77
  fi
done

if [ "${WEXPAN_IN_XVFB:-}" != 1 ]; then
  export WEXPAN_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 ${SCREEN}x24" "$0" "$@"
fi

work=$(mktemp -d)
pid=
wm=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "$wm" ] && kill "$wm" 2>/dev/null; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work"
export XDG_CONFIG_HOME="$work/config"
export XDG_STATE_HOME="$work/state"
# Plain X11: the platform theme binds no Save As key of its own.
unset XDG_CURRENT_DESKTOP QT_QPA_PLATFORMTHEME

fail() {
  echo "FAIL: $*" >&2
  xdotool search --onlyvisible --name . getwindowname %@ >&2 || true
  exit 1
}

openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!
sleep 1

# Waits up to 20 seconds for a shown window named exactly NAME; prints its id.
wait_for_window() {
  timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1
}

# Waits until no shown window is named exactly NAME.
wait_until_gone() {
  for _ in $(seq 1 100); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "the window \"$1\" did not close"
}
