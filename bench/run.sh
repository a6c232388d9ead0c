#!/usr/bin/env bash
# Times `wexpan --console /update/` against the same edit done by perl over
# the same synthetic sites, and prints the time ratios and peak memory.
#
#   bench/run.sh [BUILD_DIR]          (default: build)
#
# Corpora (made once under bench/out/, several GB of free disk needed):
#   many  10,000 pages of 20 KB with two blocks each
#   big   one page of 200 MB with 200,000 blocks
# Each tool works on its own copy of a corpus, RUNS rounds (default 5) in
# which the tools take turns; the median counts. Both tools rewrite every
# file on every run, so the runs are alike.
# Only wexpan flushes its files to the disk before it ends: "unflushed" is
# wexpan with its flushes turned into no-ops, and "perl + sync" is perl
# followed by sync, each compared with the other tool on equal terms.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
wexpan=$(cd "$build" && pwd)/wexpan
out=$here/out
runs=${RUNS:-5}
start='<!-- menu -->'
end='<!-- /menu -->'
new='<ul><li>NEW</li></ul>'
# The same edit as a perl one-liner: the shortest stretch from each start tag
# to the next end tag becomes start tag, new text, end tag.
perl_edit='s{(\Q<!-- menu -->\E).*?(\Q<!-- /menu -->\E)}{$1<ul><li>NEW</li></ul>$2}gs'

[ -x "$wexpan" ] || { echo "no program at $wexpan: run 'make' first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (apt-get install time)" >&2; exit 1; }

mkdir -p "$out"

# What durability costs: the same program with its flushes turned into no-ops.
noflush=$out/noflush.so
if [ ! -f "$noflush" ]; then
  printf '%s\n' 'int syncfs(int fd) { (void)fd; return 0; }' \
    'int fdatasync(int fd) { (void)fd; return 0; }' > "$out/noflush.c"
  cc -shared -fPIC -o "$noflush" "$out/noflush.c"
fi

# make_many DIR: 10,000 pages of about 20 KB, each with two blocks.
make_many() {
  perl -e '
    my ($dir) = @ARGV;
    my $filler = join("", map { "<p>Paragraph $_ of the page, with some ordinary text in it.</p>\n" } 1..60);
    for my $i (1..10000) {
      my $page = "<html><head><title>Page $i</title></head><body>\n"
        . "<!-- menu --><ul><li>old menu $i</li></ul><!-- /menu -->\n"
        . substr($filler x 6, 0, 19500)
        . "<!-- menu --><ul><li>old footer $i</li></ul><!-- /menu -->\n</body></html>\n";
      open(my $f, ">", "$dir/page$i.html") or die; print $f $page; close $f;
    }' "$1"
}

# make_big DIR: one page of 200 MB with 200,000 blocks.
make_big() {
  perl -e '
    my ($dir) = @ARGV;
    open(my $f, ">", "$dir/big.html") or die;
    my $chunk = "<p>" . ("x" x 960) . "</p>\n";
    for my $i (1..200000) { print $f "<!-- menu -->old $i<!-- /menu -->\n", $chunk; }
    close $f;' "$1"
}

# tag_file DIR LIST: a tag file naming every .html page of DIR.
tag_file() {
  local dir=$1
  {
    printf '"%s"\r\n"%s"\r\n"%s"\r\n"' "$start" "$end" "$new"
    find "$dir" -name '*.html' | sort | sed '$!s/$/\r/' | tr -d '\n' | sed 's/\r/\r\n/g'
    printf '"\r\n'
  } > "$dir.tag"
}

prepare() {  # prepare NAME MAKER
  local name=$1 maker=$2
  for tool in wexpan perl; do
    local dir=$out/$name-$tool
    if [ ! -d "$dir" ]; then
      mkdir -p "$dir.tmp" && $maker "$dir.tmp" && mv "$dir.tmp" "$dir"
    fi
    if [ "$tool" = wexpan ]; then tag_file "$dir"; fi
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

measure() {  # measure NAME
  local name=$1
  local wdir=$out/$name-wexpan pdir=$out/$name-perl
  local wexpan_cmd=("$wexpan" --console "/tag/$wdir.tag/tag/" /update/)
  local perl_cmd=(bash -c 'cd "$1" && find . -name "*.html" -print0 | xargs -0 perl -0777 -i -pe "$2" && { [ -z "$3" ] || sync; }' _ "$pdir" "$perl_edit")
  # A first run of each brings the files to their updated form and into the cache.
  "${wexpan_cmd[@]}" 2>/dev/null
  "${perl_cmd[@]}" ""
  # The tools take turns in every round, so a disk that speeds up or slows
  # down over the minutes favours none of them; the median round counts.
  local times=$out/times-$name
  rm -rf "$times" && mkdir -p "$times"
  for _ in $(seq "$runs"); do
    timed "${wexpan_cmd[@]}" >> "$times/wexpan"
    timed env LD_PRELOAD="$noflush" "${wexpan_cmd[@]}" >> "$times/unflushed"
    timed "${perl_cmd[@]}" "" >> "$times/perl"
    timed "${perl_cmd[@]}" sync >> "$times/perlsync"
  done
  for tool in wexpan unflushed perl perlsync; do
    cut -d' ' -f1 "$times/$tool" > "$times/$tool.s"
    cut -d' ' -f2 "$times/$tool" > "$times/$tool.kib"
  done
  if ! cmp -s <(cd "$wdir" && find . -name '*.html' | sort | xargs cat) <(cd "$pdir" && find . -name '*.html' | sort | xargs cat); then
    echo "$name: wexpan and perl disagree on the result" >&2
    exit 1
  fi
  local wt nt pt st wm pm largest
  wt=$(median "$times/wexpan.s"); nt=$(median "$times/unflushed.s")
  pt=$(median "$times/perl.s"); st=$(median "$times/perlsync.s")
  wm=$(sort -n "$times/wexpan.kib" | tail -n 1); pm=$(sort -n "$times/perl.kib" | tail -n 1)
  largest=$(find "$wdir" -name '*.html' -printf '%s\n' | sort -n | tail -n 1)
  printf '| %s | %.2f s | %.2f s | %.2f | %.2f s | %.2f | %.2f s | %.2f | %d KiB | %d KiB | %.2f |\n' \
    "$name" "$wt" "$pt" "$(awk "BEGIN{print $wt/$pt}")" "$nt" "$(awk "BEGIN{print $nt/$pt}")" \
    "$st" "$(awk "BEGIN{print $wt/$st}")" "$wm" "$pm" "$(awk "BEGIN{print $wm*1024/$largest}")"
}

echo "| corpus | wexpan | perl | ratio | wexpan unflushed | ratio | perl + sync | ratio | wexpan peak | perl peak | wexpan peak / largest file |"
echo "|---|---|---|---|---|---|---|---|---|---|---|"
prepare many make_many
prepare big make_big
measure many
measure big
