#!/bin/sh
# The real program under a window manager (openbox) on a virtual X display,
# as a user meets it: Ctrl+Shift+S opens Save As, and a run over a site with
# missing pages ends in a report whose first lines agree with the counts.
#
#   window_manager_end_to_end_test.sh PATH/TO/wexpan
set -eu

SCREEN=1280x800
. "$(dirname "$0")/../support/window_manager.sh"
wexpan=$1

# A site of five listed pages: three hold the block, two are not there.
mkdir "$work/site"
for page in a b c; do printf '<p><!--s-->old<!--e--></p>\n' >"$work/site/$page.html"; done
printf '"<!--s-->"\r\n"<!--e-->"\r\n"new"\r\n"a.html\r\nb.html\r\ngone1.html\r\nc.html\r\ngone2.html"\r\n' \
  >"$work/site/site.tag"

cd "$work/site"
"$wexpan" "/tag/site.tag/tag/" &
pid=$!
window=$(wait_for_window "Wexpan - site.tag") || fail "no main window"
[ -n "$window" ] || fail "no main window"

xdotool windowactivate --sync "$window"
sleep 0.3
xdotool key --clearmodifiers ctrl+shift+s
dialog=$(wait_for_window "Save As") || fail "Ctrl+Shift+S opened no Save As dialog"
[ -n "$dialog" ] || fail "Ctrl+Shift+S opened no Save As dialog"
xdotool windowactivate --sync "$dialog" key Escape
wait_until_gone "Save As"
echo "ok: Ctrl+Shift+S opens Save As"

# Update from the keyboard: Tab goes from Tag Start through Tag End, the
# shared end tag and fit links boxes, the between text, the list, Add and
# Remove to Update.
xdotool windowactivate --sync "$window"
sleep 0.3
xdotool key --delay 50 alt+s Tab Tab Tab Tab Tab Tab Tab Tab space
report=$(wait_for_window "Wexpan error") || fail "no report after the run"
[ -n "$report" ] || fail "no report after the run"
xdotool windowactivate --sync "$report" key alt+c
sleep 0.5
xclip -selection clipboard -o >"$work/report.txt" || fail "nothing was copied from the report"
expected=$(printf '%s\n' "Files updated: 3" "" "Changes made: 3" "" \
  "5 listed, 3 written, 0 up to date, 0 without the block, 2 failed; 3 blocks replaced")
first=$(head -n 5 "$work/report.txt")
if [ "$first" != "$expected" ]; then
  echo "the report begins:" >&2
  cat "$work/report.txt" >&2
  fail "the report's first lines do not agree with the counts"
fi
for page in a b c; do
  grep -q 'new' "$work/site/$page.html" || fail "$page.html was not written"
done
grep -q 'gone1.html' "$work/report.txt" || fail "the report does not name gone1.html"
grep -q 'gone2.html' "$work/report.txt" || fail "the report does not name gone2.html"
xdotool windowactivate --sync "$report" key Escape
wait_until_gone "Wexpan error"
echo "ok: the report agrees with the counts"

# Ctrl+Q ends the program; nothing is unsaved, so nothing is asked.
xdotool windowactivate --sync "$window" key --clearmodifiers ctrl+q
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "Ctrl+Q did not end the program"
status=0
wait "$pid" || status=$?
pid=
[ "$status" = 0 ] || fail "exit status $status after Ctrl+Q"
echo "ok: Ctrl+Q ends the program"
