// The request a command line typed as one text gives, for tests that write
// their command lines as one text.
#pragma once

#include <string>
#include <vector>

#include "startup/command_line.h"

namespace wexpan::test {

// `text` split at each single space into words, read as the program reads
// its arguments; no name is taken for an existing file.
inline Request Words(const std::string& text) {
  std::vector<std::string> words;
  std::size_t from = 0;
  while (!text.empty()) {
    const std::size_t space = text.find(' ', from);
    words.push_back(text.substr(from, space - from));
    if (space == std::string::npos) break;
    from = space + 1;
  }
  return ReadRequest(words, [](const std::string&) { return false; });
}

}  // namespace wexpan::test
