#!/usr/bin/env bash
# Times `wexpan --console /update/` against the same edit done by perl over
# the same synthetic sites, and prints the time ratios and peak memory.
#
#   bench/run.sh [BUILD_DIR]          (default: build)
#
# Corpora (made once under bench/out/, several GB of free disk needed):
#   one   one page of 20 KB with two blocks (start-up costs)
#   many  10,000 pages of 20 KB with two blocks each
#   big   one page of 200 MB with 200,000 blocks
# Each tool works on its own copy of a corpus, RUNS rounds (default 5) in
# which the tools take turns; the median counts. The new text alternates
# between two versions from round to round, so that every run changes every
# block (wexpan does not write a file whose text would not change).
# The "again" table then runs wexpan a second time with the text the pages
# already hold (it only reads), and wexpan --check, against perl rewriting
# every page as it always does. CORPORA (default "one many big") picks corpora;
# "site" among them adds a site of 10,000 pages whose 30 tag files each list
# ../pages/*.html: the one run of all 30 against one tag file's run and
# perl+sync, and the check of the 30 against the check of one
# (bench/site.sh with LIST=pattern). "adopt" among them adds bench/adopt.sh:
# `wexpan adopt` over 10,000 pages with 30 kinds of block against the read
# floor.
# Only wexpan flushes its files to the disk before it ends: "unflushed" is
# wexpan with its flushes turned into no-ops, and "perl + sync" is perl
# followed by sync, each compared with the other tool on equal terms.
# "C floor" is bench/c_floor.c: the least a careful C program does for the
# same edit (read, splice, temporary file, rename, one syncfs at the end),
# without any of wexpan's checks; it is what a run cannot go below.
# The "in place" table times a run over pages that all have a second hard
# link, so that every page is written in place through its journal entry;
# with BASELINE=/path/to/an/older/wexpan it is set beside that build (one
# without the journal, to show what the journal costs).
# Last, bench/flush.sh compares the two ways of flushing (FLUSH=0 leaves it
# out).
# CORPORA=targets prints only the run's two targets beside their floors, for
# the 10,000 pages: a first run (every page rewritten) against the C floor's
# update, and --check of the site once up to date against the floor's check,
# which only reads.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
wexpan=$(cd "$build" && pwd)/wexpan
out=$here/out
runs=${RUNS:-5}
start='<!-- menu -->'
end='<!-- /menu -->'
corpora=${CORPORA:-one many big}
site=0
case " $corpora " in *" site "*) site=1 ;; esac
targets=0
case " $corpora " in *" targets "*) targets=1 ;; esac
adopt=0
case " $corpora " in *" adopt "*) adopt=1 ;; esac
corpora=$(echo " $corpora " | sed 's/ site / /g; s/ targets / /g; s/ adopt / /g')
# Two versions of the new text, taken in turns.
new_text() { echo "<ul><li>NEW $1</li></ul>"; }
# The same edit as a perl one-liner: the shortest stretch from each start tag
# to the next end tag becomes start tag, new text, end tag.
perl_edit() { echo "s{(\\Q<!-- menu -->\\E).*?(\\Q<!-- /menu -->\\E)}{\$1$(new_text "$1")\$2}gs"; }

[ -x "$wexpan" ] || { echo "no program at $wexpan: run 'make' first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (apt-get install time)" >&2; exit 1; }

mkdir -p "$out"
. "$here/corpus.sh"

floor=$out/c_floor
if [ ! -x "$floor" ] || [ "$here/c_floor.c" -nt "$floor" ]; then
  cc -O2 -o "$floor" "$here/c_floor.c"
fi

# What durability costs: the same program with its flushes turned into no-ops.
noflush=$out/noflush.so
noflush_c='int syncfs(int fd) { (void)fd; return 0; }
int fdatasync(int fd) { (void)fd; return 0; }
int fsync(int fd) { (void)fd; return 0; }
int sync_file_range(int fd, long off, long n, unsigned flags) { (void)fd, (void)off, (void)n, (void)flags; return 0; }'
if [ ! -f "$noflush" ] || [ "$(cat "$out/noflush.c" 2>/dev/null)" != "$noflush_c" ]; then
  printf '%s\n' "$noflush_c" > "$out/noflush.c"
  cc -shared -fPIC -o "$noflush" "$out/noflush.c"
fi

# make_one DIR: one such page, as a small site's edit or a hook's run is.
make_one() { make_many "$1" 1; }

# tag_file DIR VERSION: a tag file naming every .html page of DIR, whose new
# text is that version's.
tag_file() { write_tag_file "$1-$2.tag" "$start" "$end" "$(new_text "$2")" "$1"; }

prepare() {  # prepare NAME MAKER
  local name=$1 maker=$2
  for tool in wexpan perl floor; do
    local dir=$out/$name-$tool
    if [ ! -d "$dir" ]; then
      mkdir -p "$dir.tmp" && $maker "$dir.tmp" && mv "$dir.tmp" "$dir"
    fi
    if [ "$tool" = wexpan ]; then tag_file "$dir" A && tag_file "$dir" B; fi
    if [ "$tool" = floor ]; then find "$dir" -name '*.html' | sort > "$dir.list"; fi
  done
}

# timed CMD...: runs CMD once and prints "seconds peak_kib". Each run starts
# with nothing dirty: one tool's flush must not pay for what another left
# unwritten.
timed() {
  local stats t m
  stats=$(mktemp)
  sync
  /usr/bin/time -o "$stats" -f '%e %M' "$@" >/dev/null 2>&1 || true
  read -r t m < "$stats"
  rm -f "$stats"
  echo "$t $m"
}

# median FILE: the median of the numbers in FILE, one a line.
median() { sort -n "$1" | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

wexpan_cmd() { echo "$wexpan" --console --quiet "/tag/$out/$1-wexpan-$2.tag/tag/" /update/; }
floor_run() {  # floor_run update|check NAME VERSION
  "$floor" "$1" "$start" "$end" "$(new_text "$3")" "$out/$2-floor.list"
}
perl_cmd() {  # perl_cmd NAME VERSION SYNC
  bash -c 'cd "$1" && find . -name "*.html" -print0 | xargs -0 perl -0777 -i -pe "$2" && { [ -z "$3" ] || sync; }' \
    _ "$out/$1-perl" "$(perl_edit "$2")" "$3"
}

same_result() {  # same_result NAME: both copies hold the same pages
  cmp -s <(cd "$out/$1-wexpan" && find . -name '*.html' | sort | xargs cat) \
    <(cd "$out/$1-perl" && find . -name '*.html' | sort | xargs cat)
}

measure() {  # measure NAME
  local name=$1 times=$out/times-$name version=A
  local wdir=$out/$name-wexpan
  # A first run of each brings the files into the cache.
  $(wexpan_cmd "$name" B) 2>/dev/null || true
  perl_cmd "$name" B ""
  floor_run update "$name" B || true
  # The tools take turns in every round, so a disk that speeds up or slows
  # down over the minutes favours none of them; the median round counts.
  rm -rf "$times" && mkdir -p "$times"
  for _ in $(seq "$runs"); do
    # Each round changes every block: the flushed and unflushed runs of
    # wexpan take the two versions in turn, and so do perl's two.
    timed $(wexpan_cmd "$name" A) >> "$times/wexpan"
    timed bash -c 'floor_run "$@"' _ update "$name" A >> "$times/floor"
    timed env LD_PRELOAD="$noflush" $(wexpan_cmd "$name" B) >> "$times/unflushed"
    floor_run update "$name" B || true
    timed bash -c 'perl_cmd "$@"' _ "$name" A "" >> "$times/perl"
    timed bash -c 'perl_cmd "$@"' _ "$name" B sync >> "$times/perlsync"
  done
  same_result "$name" || { echo "$name: wexpan and perl disagree on the result" >&2; exit 1; }
  for tool in wexpan floor unflushed perl perlsync; do
    cut -d' ' -f1 "$times/$tool" > "$times/$tool.s"
    cut -d' ' -f2 "$times/$tool" > "$times/$tool.kib"
  done
  local wt ft nt pt st wm pm largest
  wt=$(median "$times/wexpan.s"); ft=$(median "$times/floor.s"); nt=$(median "$times/unflushed.s")
  pt=$(median "$times/perl.s"); st=$(median "$times/perlsync.s")
  wm=$(sort -n "$times/wexpan.kib" | tail -n 1); pm=$(sort -n "$times/perl.kib" | tail -n 1)
  largest=$(find "$wdir" -name '*.html' -printf '%s\n' | sort -n | tail -n 1)
  printf '| %s | %.2f s | %.2f s | %.2f | %.2f s | %.2f | %.2f s | %.2f | %.2f s | %.2f | %d KiB | %d KiB | %.2f |\n' \
    "$name" "$wt" "$ft" "$(awk "BEGIN{print $wt/$ft}")" \
    "$pt" "$(awk "BEGIN{print $wt/$pt}")" "$nt" "$(awk "BEGIN{print $nt/$pt}")" \
    "$st" "$(awk "BEGIN{print $wt/$st}")" "$wm" "$pm" "$(awk "BEGIN{print $wm*1024/$largest}")"
}

# measure_again NAME: the pages already hold version B; wexpan runs with it
# again (nothing to write) and checks it, perl rewrites every page with it.
measure_again() {
  local name=$1 times=$out/again-$name
  $(wexpan_cmd "$name" B) 2>/dev/null || true
  perl_cmd "$name" B ""
  rm -rf "$times" && mkdir -p "$times"
  for _ in $(seq "$runs"); do
    timed $(wexpan_cmd "$name" B) >> "$times/again"
    timed "$wexpan" --check "/tag/$out/$name-wexpan-B.tag/tag/" /update/ >> "$times/check"
    timed bash -c 'floor_run "$@"' _ check "$name" B >> "$times/floorcheck"
    timed bash -c 'perl_cmd "$@"' _ "$name" B "" >> "$times/perl"
  done
  same_result "$name" || { echo "$name: wexpan and perl disagree on the result" >&2; exit 1; }
  local at ct fct pt
  at=$(cut -d' ' -f1 "$times/again" | sort -n > "$times/a.s"; median "$times/a.s")
  ct=$(cut -d' ' -f1 "$times/check" | sort -n > "$times/c.s"; median "$times/c.s")
  fct=$(cut -d' ' -f1 "$times/floorcheck" | sort -n > "$times/fc.s"; median "$times/fc.s")
  pt=$(cut -d' ' -f1 "$times/perl" | sort -n > "$times/p.s"; median "$times/p.s")
  printf '| %s | %.2f s | %.2f | %.2f s | %.2f | %.2f s | %.2f | %.2f s |\n' "$name" "$at" \
    "$(awk "BEGIN{print $at/$pt}")" "$ct" "$(awk "BEGIN{print $ct/$pt}")" "$fct" \
    "$(awk "BEGIN{print $ct/$fct}")" "$pt"
}

export -f perl_cmd perl_edit new_text floor_run
export out floor start end

# fine CMD...: as timed, to the millisecond and without the memory: a check
# takes a fifth of a second, where timed's hundredths would blur the ratio.
fine() {
  local begin finish
  sync
  begin=$(date +%s%N)
  "$@" >/dev/null 2>&1 || true
  finish=$(date +%s%N)
  awk "BEGIN{printf \"%.3f\\n\", ($finish - $begin) / 1e9}"
}

# measure_targets NAME: the first run and the check, each beside its floor.
# Every round rewrites every page (the versions take turns), then checks the
# pages it left, so that the check finds them up to date.
measure_targets() {
  local name=$1 times=$out/targets-$1 version=A
  $(wexpan_cmd "$name" B) 2>/dev/null || true
  floor_run update "$name" B || true
  rm -rf "$times" && mkdir -p "$times"
  for _ in $(seq "$runs"); do
    fine $(wexpan_cmd "$name" $version) >> "$times/first"
    fine floor_run update "$name" $version >> "$times/floor"
    fine "$wexpan" --check "/tag/$out/$name-wexpan-$version.tag/tag/" /update/ >> "$times/check"
    fine floor_run check "$name" $version >> "$times/floorcheck"
    if [ $version = A ]; then version=B; else version=A; fi
  done
  # Each round's ratio too: on a shared machine the disk's pace changes from
  # minute to minute, and a round's two runs, one right after the other,
  # meet the same disk.
  paste "$times/first" "$times/floor" | awk '{print $1/$2}' > "$times/first.ratio"
  paste "$times/check" "$times/floorcheck" | awk '{print $1/$2}' > "$times/check.ratio"
  local first update check read
  first=$(median "$times/first"); update=$(median "$times/floor")
  check=$(median "$times/check"); read=$(median "$times/floorcheck")
  printf '| first run, every page rewritten | %.3f s | %.3f s | %.2f | %.2f | 1.10 |\n' \
    "$first" "$update" "$(awk "BEGIN{print $first/$update}")" "$(median "$times/first.ratio")"
  printf '| `--check` of the site once up to date | %.3f s | %.3f s | %.2f | %.2f | 1.20 |\n' \
    "$check" "$read" "$(awk "BEGIN{print $check/$read}")" "$(median "$times/check.ratio")"
}

if [ "$targets" = 1 ]; then
  echo "Targets, 10,000 pages of 20 KB (median of $runs rounds):"
  echo
  echo "| run | wexpan | C floor | ratio | ratio within a round (median) | target |"
  echo "|---|---|---|---|---|---|"
  prepare many make_many
  measure_targets many
  echo
fi

if [ "$site" = 1 ]; then
  echo "A site's 30 tag files, each listing ../pages/*.html, in one run (bench/site.sh):"
  echo
  LIST=pattern RUNS="$runs" "$here/site.sh" "$build"
  echo
fi
if [ "$adopt" = 1 ]; then
  echo "Adopting a site of 10,000 pages with 30 kinds of block (bench/adopt.sh):"
  echo
  RUNS="$runs" "$here/adopt.sh" "$build"
  echo
fi
if [ -z "${corpora// /}" ]; then exit 0; fi

echo "First runs (every block changes):"
echo
echo "| corpus | wexpan | C floor | ratio | perl | ratio | wexpan unflushed | ratio | perl + sync | ratio | wexpan peak | perl peak | wexpan peak / largest file |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|"
for name in $corpora; do
  prepare "$name" "make_$name"
  measure "$name"
done
echo
echo "Second runs over pages already up to date:"
echo
echo "| corpus | wexpan again | ratio to perl | wexpan --check | ratio to perl | C floor check | --check / floor | perl rewrite |"
echo "|---|---|---|---|---|---|---|---|"
for name in $corpora; do measure_again "$name"; done

# make_linked DIR: 2,000 pages of about 20 KB whose second hard links lie
# in DIR/links, so that every page is written in place.
make_linked() {
  make_many "$1"
  find "$1" -name 'page*.html' | sort -V | tail -n +2001 | xargs rm -f
  mkdir -p "$1/links"
  for page in "$1"/page*.html; do ln "$page" "$1/links/$(basename "$page")"; done
}

# measure_in_place: wexpan over pages written in place, against BASELINE.
measure_in_place() {
  local name=linked times=$out/inplace
  local dir=$out/linked-wexpan
  if [ ! -d "$dir" ]; then mkdir -p "$dir.tmp" && make_linked "$dir.tmp" && mv "$dir.tmp" "$dir"; fi
  for version in A B; do
    {
      printf '"%s"\r\n"%s"\r\n"%s"\r\n"' "$start" "$end" "$(new_text "$version")"
      find "$dir" -maxdepth 1 -name '*.html' | sort | sed '$!s/$/\r/' | tr -d '\n' | sed 's/\r/\r\n/g'
      printf '"\r\n'
    } > "$dir-$version.tag"
  done
  rm -rf "$times" && mkdir -p "$times"
  "$wexpan" --console --quiet "/tag/$dir-B.tag/tag/" /update/ 2>/dev/null || true
  for _ in $(seq "$runs"); do
    timed "$wexpan" --console --quiet "/tag/$dir-A.tag/tag/" /update/ >> "$times/wexpan"
    if [ -n "${BASELINE:-}" ]; then
      timed "$BASELINE" --console --quiet "/tag/$dir-B.tag/tag/" /update/ >> "$times/baseline"
    else
      "$wexpan" --console --quiet "/tag/$dir-B.tag/tag/" /update/ 2>/dev/null || true
    fi
  done
  local wt bt
  wt=$(cut -d' ' -f1 "$times/wexpan" | sort -n > "$times/w.s"; median "$times/w.s")
  if [ -n "${BASELINE:-}" ]; then
    bt=$(cut -d' ' -f1 "$times/baseline" | sort -n > "$times/b.s"; median "$times/b.s")
    printf '| 2,000 pages written in place | %.2f s | %.2f s | %.2f |\n' "$wt" "$bt" \
      "$(awk "BEGIN{print $wt/$bt}")"
  else
    printf '| 2,000 pages written in place | %.2f s | - | - |\n' "$wt"
  fi
}

if [ -n "${IN_PLACE:-1}" ] && [ "${IN_PLACE:-1}" != 0 ]; then
  echo
  echo "Pages written in place (each with a second hard link), with the journal:"
  echo
  echo "| corpus | wexpan | baseline (\$BASELINE) | ratio |"
  echo "|---|---|---|---|"
  measure_in_place
fi

if [ "${FLUSH:-1}" != 0 ]; then
  echo
  echo "How a run makes what it wrote durable, quiet and beside 1 GB of other writes (bench/flush.sh):"
  echo
  "$here/flush.sh" "$build"
fi
