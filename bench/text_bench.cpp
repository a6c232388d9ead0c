// Bytes per second of the splice and of ReplaceAll at growing sizes: a
// linear routine keeps the same rate from kilobytes to hundreds of megabytes.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/tag_splice.h"
#include "engine/text.h"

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

}  // namespace
