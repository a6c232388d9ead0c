#!/usr/bin/env bash
# Times an update that keeps its undo record against the same update
# without it (WEXPAN_BENCH_WITHOUT_UNDO, which only the benchmarks set), and
# then `wexpan undo` of the last update against the update itself.
#
#   bench/undo.sh [BUILD_DIR]          (default: build)
#
# Corpora (CORPORA, default "many big"), made once under bench/out/:
#   many  10,000 pages of 20 KB with two blocks each
#   big   one page of 200 MB with 200,000 blocks (the record's worst case:
#         one entry with 200,000 old blocks)
# RUNS rounds (default 5) in which the two ways take turns, the first way
# changing from round to round; the median counts. The new text alternates,
# so that every run writes every page. Every run starts with nothing dirty.
# The target: the update with its record takes at most 1.1 times as long.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
wexpan=$(cd "$build" && pwd)/wexpan
out=$here/out
runs=${RUNS:-5}
start='<!-- menu -->'
end='<!-- /menu -->'
state=$out/undo-state

[ -x "$wexpan" ] || { echo "no program at $wexpan: run 'make' first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (apt-get install time)" >&2; exit 1; }
mkdir -p "$out"
. "$here/corpus.sh"

new_text() { echo "<ul><li>UNDO $1</li></ul>"; }

# seconds CMD...: runs CMD once, from a clean disk, and prints its seconds.
seconds() {
  local stats
  stats=$(mktemp)
  sync
  /usr/bin/time -o "$stats" -f '%e' "$@" >/dev/null 2>&1 || true
  cat "$stats"
  rm -f "$stats"
}
median() { sort -n "$1" | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

update() {  # update DIR VERSION [env...]
  local dir=$1 version=$2
  shift 2
  seconds env XDG_STATE_HOME="$state" "$@" "$wexpan" --console --quiet \
    "/tag/$dir-$version.tag/tag/" /update/
}

printf '%-6s %10s %10s %7s %10s\n' corpus kept_s plain_s ratio undo_s
for name in ${CORPORA:-many big}; do
  dir=$out/undo-$name
  if [ ! -d "$dir" ]; then
    mkdir -p "$dir.tmp" && "make_$name" "$dir.tmp" && mv "$dir.tmp" "$dir"
  fi
  for v in A B; do write_tag_file "$dir-$v.tag" "$start" "$end" "$(new_text "$v")" "$dir"; done
  times=$(mktemp -d)
  version=A
  for round in $(seq 1 "$runs"); do
    for way in $( ((round % 2)) && echo "kept plain" || echo "plain kept"); do
      if [ "$way" = kept ]; then
        update "$dir" "$version" >> "$times/kept"
      else
        update "$dir" "$version" WEXPAN_BENCH_WITHOUT_UNDO=1 >> "$times/plain"
      fi
      version=$([ "$version" = A ] && echo B || echo A)
    done
  done
  # The undo of the last kept update, every page put back.
  update "$dir" "$version" > /dev/null
  seconds env XDG_STATE_HOME="$state" "$wexpan" --console --quiet undo "$dir-$version.tag" \
    >> "$times/undo"
  kept=$(median "$times/kept")
  plain=$(median "$times/plain")
  printf '%-6s %10s %10s %7s %10s\n' "$name" "$kept" "$plain" \
    "$(awk -v k="$kept" -v p="$plain" 'BEGIN {printf "%.3f", (p > 0 ? k / p : 0)}')" \
    "$(cat "$times/undo")"
  rm -rf "$times"
done
