#!/usr/bin/env bash
# A whole site's blocks in one run, side by side with the ways around it:
#   one run     wexpan update blocks/ (30 tag files, each page read once)
#   one tag     wexpan with one of those tag files (what one block costs)
#   30 runs     wexpan once per tag file, one after the other
#   perl+sync   one perl pass doing all 30 substitutions in place, then
#               sync (wexpan flushes what it wrote; perl's writes must be
#               flushed too to compare)
#   fitted      the one run with every tag file asking for fitted links
#
#   bench/site.sh [BUILD_DIR]          (default: build)
#
# With LIST=pattern the 10,000 pages lie in one folder, pages/, and each
# tag file lists the one pattern ../pages/*.html instead of every page, as
# the tag files of a real site do; the ways are then the one run, one tag
# file, perl+sync, and the check of all 30 tag files (update --check
# blocks/) against the check of one, over pages that already hold the
# text. The lists are walked once for all 30 tag files, so the 30 cost
# about what one does.
#
# The site: 10,000 pages of about 20 KB in 100 folders two levels deep,
# each with 30 blocks; the tag files sit in blocks/ beside the folders and
# list every page, and every block's text holds two relative links. Every
# run writes every page (the texts alternate between two versions); RUNS
# rounds (default 3), the median counts, wall time in seconds.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
wexpan=$(cd "$build" && pwd)/wexpan
list=${LIST:-names}
out=$here/out/site
[ "$list" = pattern ] && out=$here/out/site-pattern
runs=${RUNS:-3}
blocks=30
[ -x "$wexpan" ] || { echo "no $wexpan: build first" >&2; exit 1; }

make_site() {
  rm -rf "$out" && mkdir -p "$out/blocks"
  perl -e '
    my ($dir, $blocks, $flat) = @ARGV;
    my $filler = join("", map { "<p>Paragraph $_ of the page, with some ordinary text in it.</p>\n" } 1..60);
    my $body = substr($filler x 6, 0, 17000);
    for my $i (0..9999) {
      my $folder = $flat ? "$dir/pages" : sprintf("%s/s%02d/t%d", $dir, $i % 10, int($i / 10) % 10);
      system("mkdir", "-p", $folder) unless -d $folder;
      my $page = "<html><head><title>Page $i</title></head><body>\n";
      for my $b (1..$blocks) { $page .= "<!-- b$b -->old $b<!-- /b$b -->\n"; }
      $page .= $body . "</body></html>\n";
      open(my $f, ">", "$folder/page$i.html") or die; print $f $page; close $f;
    }' "$out" "$blocks" "$([ "$list" = pattern ] && echo 1 || echo 0)"
  if [ "$list" = pattern ]; then
    echo '../pages/*.html' > "$out/pages.txt"
  else
    (cd "$out/blocks" && find .. -name '*.html' | sort) > "$out/pages.txt"
  fi
}

# tag_files VERSION FIT: every tag file, its text that version's, with
# fitted links when FIT is 1.
tag_files() {
  local version=$1 fit=$2 b list
  list=$(sed '$!s/$/\r/' "$out/pages.txt" | tr -d '\n' | sed 's/\r/\r\n/g')
  for b in $(seq 1 $blocks); do
    {
      printf '"<!-- b%s -->"\r\n"<!-- /b%s -->"\r\n' "$b" "$b"
      printf '"<a href=|||CODEQUOTE|||../s01/index.html|||CODEQUOTE|||>v%s</a> <img src=../img/b%s.png>"\r\n' "$version" "$b"
      printf '"%s"\r\n' "$list"
      if [ "$fit" = 1 ]; then printf '"fit-links"\r\n'; fi
    } > "$out/blocks/b$(printf %02d "$b").tag"
  done
}

perl_all() {  # perl_all VERSION
  local version=$1
  find "$out" -name '*.html' -print0 | xargs -0 perl -0777 -pi -e "
    for my \$b (1..$blocks) {
      s{(<!-- b\$b -->).*?(<!-- /b\$b -->)}{\$1<a href=\"../s01/index.html\">v$version</a> <img src=../img/b\$b.png>\$2}gs;
    }"
  sync
}

seconds() {  # seconds COMMAND...: wall time of COMMAND, in the site's folder
  local start end
  start=$(date +%s.%N)
  (cd "$out" && "$@") > /dev/null
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }' 
}

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

thirty_runs() {
  local tag
  for tag in "$out"/blocks/*.tag; do "$wexpan" --quiet --console "/tag/$tag/tag/" /update/; done
}

echo "making the site under $out ..." >&2
make_site
declare -A times
version=0
m() { echo "${times[$1]}" | tr ' ' '\n' | grep . | median; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

if [ "$list" = pattern ]; then
  for round in $(seq 1 "$runs"); do
    for way in one-run check-run one-tag check-one perl-sync; do
      case $way in
        one-run) version=$((version + 1)); tag_files $version 0
          t=$(seconds "$wexpan" update --quiet blocks/) ;;
        # Over pages that already hold every block's text.
        check-run) t=$(seconds "$wexpan" update --check blocks/) ;;
        one-tag) version=$((version + 1)); tag_files $version 0
          t=$(seconds "$wexpan" --quiet --console /tag/blocks/b01.tag/tag/ /update/) ;;
        check-one) t=$(seconds "$wexpan" --check /tag/blocks/b01.tag/tag/ /update/) ;;
        perl-sync) version=$((version + 1)); t=$(seconds perl_all $version) ;;
      esac
      times[$way]+="$t "
    done
  done
  one=$(m one-run); single=$(m one-tag); perl=$(m perl-sync)
  check=$(m check-run); checkone=$(m check-one)
  echo "| 10,000 pages in one folder, 30 blocks each, every tag file listing ../pages/*.html | seconds | ratio |"
  echo "|---|---|---|"
  printf '| one run, 30 tag files | %.2f | 1.00 |\n' "$one"
  printf '| one tag file | %.2f | one run / this: %s |\n' "$single" "$(ratio "$one" "$single")"
  printf '| perl, one pass of 30 substitutions, then sync | %.2f | one run / this: %s |\n' "$perl" "$(ratio "$one" "$perl")"
  printf '| update --check of the 30 tag files | %.2f | this / check of one: %s |\n' "$check" "$(ratio "$check" "$checkone")"
  printf '| --check of one tag file | %.2f | 1.00 |\n' "$checkone"
  exit 0
fi

for round in $(seq 1 "$runs"); do
  for way in one-run one-tag thirty-runs perl-sync fitted; do
    version=$((version + 1))
    case $way in
      one-run) tag_files $version 0; t=$(seconds "$wexpan" update --quiet blocks/) ;;
      one-tag) tag_files $version 0; t=$(seconds "$wexpan" --quiet --console /tag/blocks/b01.tag/tag/ /update/) ;;
      thirty-runs) tag_files $version 0; t=$(seconds thirty_runs) ;;
      perl-sync) t=$(seconds perl_all $version) ;;
      fitted) tag_files $version 1; t=$(seconds "$wexpan" update --quiet blocks/) ;;
    esac
    times[$way]+="$t "
  done
done

one=$(m one-run); single=$(m one-tag); thirty=$(m thirty-runs); perl=$(m perl-sync); fitted=$(m fitted)
echo "| 10,000 pages, 30 blocks each | seconds | against the one run |"
echo "|---|---|---|"
printf '| one run, 30 tag files | %.2f | 1.00 |\n' "$one"
printf '| one tag file | %.2f | %s |\n' "$single" "$(ratio "$one" "$single")"
printf '| 30 runs, one per tag file | %.2f | %s |\n' "$thirty" "$(ratio "$one" "$thirty")"
printf '| perl, one pass of 30 substitutions, then sync | %.2f | %s |\n' "$perl" "$(ratio "$one" "$perl")"
printf '| one run, 30 tag files, fitted links | %.2f | %s |\n' "$fitted" "$(ratio "$fitted" "$one")"
echo "(last column: the one run's time divided by the other's; for fitted links, fitted over plain)"
