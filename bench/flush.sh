#!/usr/bin/env bash
# Times the two ways a run can make what it wrote durable, side by side:
#   syncfs    each group's new texts flushed with one syncfs per file system,
#             then renamed, and one more syncfs at the end of the run (the
#             program up to commit $SYNCFS_COMMIT);
#   per-file  each new text's writing started as soon as it is finished
#             (sync_file_range), an fdatasync of each file of a group before
#             its renames, and an fsync of each folder that got renames at
#             the end (the program in BUILD_DIR).
#
#   bench/flush.sh [BUILD_DIR]          (default: build)
#
# Corpora, made once under bench/out/ with a copy for each way:
#   many  10,000 pages of 20 KB with two blocks each
#   one   one such page
# Each is timed quiet, and busy: while a second process writes 1 GB to the
# same file system (dd, started just before the run, its file removed
# after), as a build or a copy beside the run would. Every run starts with
# nothing dirty. RUNS rounds (default 5) in which the two ways take turns,
# the first way changing from round to round; the median counts. The new
# text alternates between two versions, so that every run writes every page.
#
# The syncfs program is SYNCFS_WEXPAN when set; otherwise commit
# SYNCFS_COMMIT (default fd93da3, the last one that flushed with syncfs) is
# built once into bench/out/syncfs-build (a few minutes; needs git and the
# packages of the Makefile).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
perfile=$(cd "$build" && pwd)/wexpan
out=$here/out
runs=${RUNS:-5}
start='<!-- menu -->'
end='<!-- /menu -->'
commit=${SYNCFS_COMMIT:-fd93da3}
fill=$out/flush-busy.fill

[ -x "$perfile" ] || { echo "no program at $perfile: run 'make' first" >&2; exit 1; }
mkdir -p "$out"
. "$here/corpus.sh"

syncfs=${SYNCFS_WEXPAN:-}
if [ -z "$syncfs" ]; then
  src=$out/syncfs-src
  syncfs=$out/syncfs-build/wexpan
  if [ ! -x "$syncfs" ] || [ "$(cat "$src.commit" 2>/dev/null)" != "$commit" ]; then
    echo "Building the syncfs program from commit $commit ..." >&2
    rm -rf "$src" "$out/syncfs-build" && mkdir -p "$src"
    git -C "$here/.." archive "$commit" | tar -x -C "$src"
    cmake -S "$src" -B "$out/syncfs-build" -G Ninja -DWEXPAN_TESTS=OFF -DWEXPAN_BENCH=OFF \
      > "$out/syncfs-build.log"
    cmake --build "$out/syncfs-build" --target wexpan >> "$out/syncfs-build.log"
    echo "$commit" > "$src.commit"
  fi
fi

new_text() { echo "<ul><li>FLUSH $1</li></ul>"; }

prepare() {  # prepare NAME COUNT
  local name=$1 count=$2
  for way in syncfs perfile; do
    local dir=$out/flush-$name-$way
    if [ ! -d "$dir" ]; then
      mkdir -p "$dir.tmp" && make_many "$dir.tmp" "$count" && mv "$dir.tmp" "$dir"
    fi
    for version in A B; do
      write_tag_file "$dir-$version.tag" "$start" "$end" "$(new_text "$version")" "$dir"
    done
  done
}

program() { if [ "$1" = syncfs ]; then echo "$syncfs"; else echo "$perfile"; fi; }

# timed WAY NAME VERSION BUSY: runs one update and prints its wall time in
# seconds, to the microsecond (a one-page run takes a few hundredths).
timed() {
  local way=$1 name=$2 version=$3 busy=$4 dd_pid= t0 t1
  sync
  if [ "$busy" = busy ]; then
    dd if=/dev/zero of="$fill" bs=1M count=1024 status=none &
    dd_pid=$!
  fi
  t0=$EPOCHREALTIME
  "$(program "$way")" --console --quiet "/tag/$out/flush-$name-$way-$version.tag/tag/" /update/ \
    2>/dev/null || { echo "$way: the run over $name failed" >&2; exit 1; }
  t1=$EPOCHREALTIME
  if [ -n "$dd_pid" ]; then
    wait "$dd_pid"
    rm -f "$fill"
  fi
  awk "BEGIN{printf \"%.6f\n\", $t1 - $t0}"
}

median() { sort -n "$1" | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

same_result() {  # same_result NAME: both copies hold the same pages
  cmp -s <(cd "$out/flush-$1-syncfs" && find . -name '*.html' | sort | xargs cat) \
    <(cd "$out/flush-$1-perfile" && find . -name '*.html' | sort | xargs cat)
}

# shows SECONDS: a time as the table gives it.
shows() { awk "BEGIN{s=$1; if (s < 1) printf \"%.0f ms\", s*1000; else printf \"%.2f s\", s}"; }

corpora="many one"
prepare many 10000
prepare one 1
times=$out/flush-times
rm -rf "$times" && mkdir -p "$times"
trap 'rm -f "$fill"' EXIT
# A first run of each brings the files into the cache.
for name in $corpora; do
  for way in syncfs perfile; do timed "$way" "$name" B quiet > /dev/null; done
done
version=B
for round in $(seq "$runs"); do
  if [ $((round % 2)) = 1 ]; then ways="syncfs perfile"; else ways="perfile syncfs"; fi
  for busy in quiet busy; do
    # Each step writes the version the pages do not hold yet.
    version=$([ "$version" = A ] && echo B || echo A)
    for name in $corpora; do
      for way in $ways; do timed "$way" "$name" "$version" "$busy" >> "$times/$name-$busy-$way"; done
    done
  done
done
for name in $corpora; do
  same_result "$name" || { echo "$name: the two ways disagree on the result" >&2; exit 1; }
done

echo "| corpus | disk | syncfs | per-file | ratio |"
echo "|---|---|---|---|---|"
for name in $corpora; do
  for busy in quiet busy; do
    s=$(median "$times/$name-$busy-syncfs")
    p=$(median "$times/$name-$busy-perfile")
    label=$([ "$name" = many ] && echo "10,000 pages of 20 KB" || echo "one page of 20 KB")
    disk=$([ "$busy" = busy ] && echo "busy (1 GB written beside)" || echo quiet)
    printf '| %s | %s | %s | %s | %.2f |\n' "$label" "$disk" "$(shows "$s")" "$(shows "$p")" \
      "$(awk "BEGIN{print $p/$s}")"
  done
done
