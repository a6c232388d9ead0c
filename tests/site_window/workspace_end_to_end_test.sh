#!/bin/sh
# The real program opening a site's folder of three tag files as its
# workspace, under a window manager (openbox) on a virtual X display: the
# site's count of what would change, Update All as one run, the count
# again, a page changed by hand, Edit > Undo putting every other page back
# byte for byte and naming that one in its report, and Ctrl+W ending the
# program.
#
#   workspace_end_to_end_test.sh PATH/TO/wexpan
set -eu

SCREEN=1280x900
. "$(dirname "$0")/../support/window_manager.sh"
wexpan=$1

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

# Waits, up to ten seconds, for the line under the tables to say $1: the
# states are checked on a thread of their own after each run.
wait_for_count() {
  for _ in $(seq 1 40); do
    count=$(site_count)
    [ "$count" = "$1" ] && return 0
    sleep 0.25
  done
  return 1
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

# The pages as they were before any run, for the undo to be held to.
cp -R "$site" "$work/before"

cd "$site"
"$wexpan" blocks/ &
pid=$!
window=$(wait_for_window "Wexpan - blocks/") || fail "no workspace window"
[ -n "$window" ] || fail "no workspace window"

wait_for_count "3 pages, 3 blocks: 2 pages of 1 block would change, 1 left out" ||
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
wait_for_count "3 pages, 3 blocks: 0 pages of 0 blocks would change, 1 left out" ||
  fail "after the run the workspace says: $count"
echo "ok: Update All runs every block, and the states follow"

# A page changed by hand after the run, then Edit > Undo Update by its
# access keys. The report names that page; Copy puts its text on the
# clipboard.
printf '<p>by hand</p>\n' >>"$site/news/a.html"
cp "$site/news/a.html" "$work/by-hand.html"
xdotool windowactivate --sync "$window" key --clearmodifiers alt+d
sleep 0.3
xdotool key --clearmodifiers u
report=$(wait_for_window "Wexpan error") || fail "no report after Edit > Undo"
[ -n "$report" ] || fail "no report after Edit > Undo"
xdotool windowactivate --sync "$report" key --clearmodifiers alt+c
sleep 0.3
xclip -selection clipboard -o >"$work/undo-report.txt" || fail "nothing was copied from the report"
xdotool windowactivate --sync "$report" key Escape
wait_until_gone "Wexpan error"
grep -q 'Changed since the run that is undone; left as it is .* in file: news/a.html' \
  "$work/undo-report.txt" || {
  cat "$work/undo-report.txt" >&2
  fail "the undo's report does not name news/a.html as changed since"
}
for page in index.html about.html news/b.html; do
  cmp -s "$work/before/$page" "$site/$page" || fail "$page is not as it was before Update All"
done
cmp -s "$work/by-hand.html" "$site/news/a.html" || fail "news/a.html lost the change by hand"
wait_for_count "3 pages, 3 blocks: 1 page of 1 block would change, 1 left out" ||
  fail "after the undo the workspace says: $count"
echo "ok: Edit > Undo puts every page back but the one changed by hand, which it names"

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
