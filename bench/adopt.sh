#!/usr/bin/env bash
# Adopting a site against the least it takes to read its pages:
#   adopt --check   wexpan adopt --check site (finds the kinds, chooses each
#                   kind's text and list, writes nothing)
#   adopt           wexpan adopt site --into a fresh folder (writes the 30
#                   tag files)
#   read floor      bench/c_floor.c checking one kind over every page: each
#                   page opened, read whole and searched once, nothing more
#
#   bench/adopt.sh [BUILD_DIR]          (default: build)
#
# The site: 10,000 pages of about 20 KB in 100 folders two levels deep, each
# with 30 kinds of block (<!-- bN --> ... <!-- /bN -->) whose text holds two
# relative links, as pages at that depth write them. RUNS rounds (default
# 5), the median counts, wall time in seconds; the pages stay in the page
# cache, so the floor is the cost of the system calls and the bytes.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
wexpan=$(cd "$build" && pwd)/wexpan
out=$here/out/adopt
runs=${RUNS:-5}
[ -x "$wexpan" ] || { echo "no $wexpan: build first" >&2; exit 1; }

floor=$here/out/c_floor
if [ ! -x "$floor" ] || [ "$here/c_floor.c" -nt "$floor" ]; then
  mkdir -p "$here/out" && cc -O2 -o "$floor" "$here/c_floor.c"
fi

if [ ! -f "$out/pages.list" ]; then
  echo "making the site under $out ..." >&2
  rm -rf "$out" && mkdir -p "$out/site"
  perl -e '
    my ($dir) = @ARGV;
    my $filler = join("", map { "<p>Paragraph $_ of the page, with some ordinary text in it.</p>\r\n" } 1..60);
    my $body = substr($filler x 6, 0, 17000);
    for my $i (0..9999) {
      my $folder = sprintf("%s/s%02d/t%d", $dir, $i % 10, int($i / 10) % 10);
      system("mkdir", "-p", $folder) unless -d $folder;
      my $page = "<html><head><title>Page $i</title></head><body>\r\n";
      for my $b (1..30) {
        $page .= "<!-- b$b --><a href=\"../../index.html\">Home $b</a> <img src=\"../../img/b$b.png\"><!-- /b$b -->\r\n";
      }
      $page .= $body . "</body></html>\r\n";
      open(my $f, ">", "$folder/page$i.html") or die; print $f $page; close $f;
    }' "$out/site"
  find "$out/site" -name '*.html' | sort > "$out/pages.list"
fi

seconds() {  # seconds COMMAND...: wall time of COMMAND, in the bench's folder
  local start end
  start=$(date +%s.%N)
  (cd "$out" && "$@") > /dev/null
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

text='<a href="../../index.html">Home 1</a> <img src="../../img/b1.png">'
adopt_into() { rm -rf "$out/tags" && "$wexpan" adopt site --into tags; }
# One run of each first, so that every page is in the page cache.
"$floor" check '<!-- b1 -->' '<!-- /b1 -->' "$text" "$out/pages.list" > /dev/null
declare -A times
for round in $(seq 1 "$runs"); do
  times[floor]+="$(seconds "$floor" check '<!-- b1 -->' '<!-- /b1 -->' "$text" "$out/pages.list") "
  times[check]+="$(seconds "$wexpan" adopt --check site) "
  times[adopt]+="$(seconds adopt_into) "
done
m() { echo "${times[$1]}" | tr ' ' '\n' | grep . | median; }
floor_s=$(m floor); check_s=$(m check); adopt_s=$(m adopt)
echo "| 10,000 pages, 30 kinds of block | seconds | against the read floor |"
echo "|---|---|---|"
printf '| read floor (c_floor check of one kind) | %.2f | 1.00 |\n' "$floor_s"
printf '| wexpan adopt --check | %.2f | %s |\n' "$check_s" "$(ratio "$check_s" "$floor_s")"
printf '| wexpan adopt (30 tag files written) | %.2f | %s |\n' "$adopt_s" "$(ratio "$adopt_s" "$floor_s")"
