// Splits a fuzzer's bytes into a few texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wexpan::fuzz {

// The input cut at every 0xFF byte, into at most `parts` texts (the last
// takes the rest). Missing parts are empty.
inline std::vector<std::string> Split(const std::uint8_t* data, std::size_t size,
                                      std::size_t parts) {
  std::vector<std::string> out(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFF && out.size() < parts) {
      out.emplace_back();
    } else {
      out.back() += static_cast<char>(data[i]);
    }
  }
  out.resize(parts);
  return out;
}

}  // namespace wexpan::fuzz
