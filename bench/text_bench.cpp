// Bytes per second of the splice and of ReplaceAll at growing sizes: a
// linear routine keeps the same rate from kilobytes to hundreds of megabytes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "html/link_fitting.h"
#include "text/tag_splice.h"
#include "text/text.h"

namespace {

// A page of `blocks` blocks, each followed by about a kilobyte of text.
std::string Page(std::int64_t blocks) {
  const std::string filler = "<p>" + std::string(960, 'x') + "</p>\n";
  std::string page;
  for (std::int64_t i = 0; i < blocks; ++i) {
    page += "<!-- menu -->old " + std::to_string(i) + "<!-- /menu -->\n";
    page += filler;
  }
  return page;
}

void BM_UpdateTags(benchmark::State& state) {
  const std::string page = Page(state.range(0));
  std::string result;
  for (auto _ : state) {
    std::int64_t count = 0;
    wexpan::UpdateTags("<!-- menu -->", "<!-- /menu -->", "<ul><li>NEW</li></ul>", result, page,
                       count);
    benchmark::DoNotOptimize(result.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(page.size()));
}
BENCHMARK(BM_UpdateTags)->RangeMultiplier(16)->Range(1, 1 << 16)->Unit(benchmark::kMillisecond);

// The restart rule's worst case: removing "ab" from a^n b^n takes n passes
// if done naively, each finding the occurrence the last one formed.
void BM_ReplaceAllCollapsing(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::string text = std::string(n, 'a') + std::string(n, 'b');
  for (auto _ : state) {
    std::string copy = text;
    wexpan::ReplaceAll(copy, "ab", "");
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReplaceAllCollapsing)
    ->RangeMultiplier(16)
    ->Range(16, 1 << 24)
    ->Unit(benchmark::kMillisecond);

// The tag file's escape: every double quote becomes the 15-character marker.
void BM_ReplaceAllEscape(benchmark::State& state) {
  std::string text;
  while (text.size() < static_cast<std::size_t>(state.range(0))) text += "a \"quoted\" word, ";
  for (auto _ : state) {
    std::string copy = text;
    wexpan::ReplaceAll(copy, "\"", "|||CODEQUOTE|||");
    wexpan::ReplaceAll(copy, "|||CODEQUOTE|||", "\"");
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReplaceAllEscape)
    ->RangeMultiplier(16)
    ->Range(1 << 10, 1 << 26)
    ->Unit(benchmark::kMillisecond);

// A site menu of about 3 KB as written in /site/Library: links, images
// with a srcset, and a style with url().
std::string Menu() {
  std::string menu = "<nav class=\"menu\" style=\"background:url(img/bar.png)\">\n<ul>\n";
  for (int i = 0; menu.size() < 2900; ++i) {
    const std::string n = std::to_string(i);
    menu += "  <li><a href=\"../section" + n + "/index.html?from=menu#top\">Section " + n +
            "</a> <img src=\"img/icon" + n + ".png\" srcset=\"img/icon" + n +
            "@2x.png 2x\" alt=\"\"></li>\n";
  }
  return menu + "</ul>\n</nav>\n";
}

// The menu fitted for 1,000 pages in 50 folders at depths 0 to 4, as one
// job of a run does it: one read of the HTML, then the text per page.
void BM_FitMenuForPages(benchmark::State& state) {
  const std::string menu = Menu();
  std::vector<std::string> folders;
  for (int i = 0; i < 50; ++i) {
    std::string folder = "/site";
    for (int depth = 0; depth < i % 5; ++depth) folder += "/d" + std::to_string((i + depth) % 7);
    folders.push_back(folder + (i % 5 == 0 ? "" : "/f" + std::to_string(i)));
  }
  for (auto _ : state) {
    wexpan::LinkFitter fitter(menu, "/site/Library");
    std::size_t bytes = 0;
    for (int page = 0; page < 1000; ++page) bytes += fitter.For(folders[page % 50]).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["pages"] = benchmark::Counter(1000.0 * static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FitMenuForPages)->Unit(benchmark::kMillisecond)->UseRealTime();

// The part of the above that reads the HTML. Wall time: the parser runs in
// a child process, whose time the CPU figure leaves out.
void BM_ReadMenuHtml(benchmark::State& state) {
  const std::string menu = Menu();
  for (auto _ : state) {
    wexpan::LinkFitter fitter(menu, "/site/Library");
    benchmark::DoNotOptimize(fitter.PathSpans().size());
  }
}
BENCHMARK(BM_ReadMenuHtml)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
