# Synthetic sites for the benchmarks; sourced by run.sh and flush.sh.

# make_many DIR [COUNT]: COUNT pages (default 10,000) of about 20 KB, each
# with two blocks.
make_many() {
  perl -e '
    my ($dir, $count) = @ARGV;
    my $filler = join("", map { "<p>Paragraph $_ of the page, with some ordinary text in it.</p>\n" } 1..60);
    for my $i (1..$count) {
      my $page = "<html><head><title>Page $i</title></head><body>\n"
        . "<!-- menu --><ul><li>old menu $i</li></ul><!-- /menu -->\n"
        . substr($filler x 6, 0, 19500)
        . "<!-- menu --><ul><li>old footer $i</li></ul><!-- /menu -->\n</body></html>\n";
      open(my $f, ">", "$dir/page$i.html") or die; print $f $page; close $f;
    }' "$1" "${2:-10000}"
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

# write_tag_file FILE START END TEXT DIR: a tag file with these tags and new
# text, naming every .html page under DIR in sorted order.
write_tag_file() {
  local file=$1 start=$2 end=$3 text=$4 dir=$5
  {
    printf '"%s"\r\n"%s"\r\n"%s"\r\n"' "$start" "$end" "$text"
    find "$dir" -name '*.html' | sort | sed '$!s/$/\r/' | tr -d '\n' | sed 's/\r/\r\n/g'
    printf '"\r\n'
  } > "$file"
}
