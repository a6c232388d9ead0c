// What the program answers without starting: its usage, its version, and
// a request whose words it cannot take.
#pragma once

#include <iosfwd>
#include <optional>

#include "startup/command_line.h"

namespace wexpan {

// The usage text of --help.
const char* UsageText();

// For a help, version or bad-option request, or one whose options cannot
// go together (RequestRefusal), writes the answer (to `out`, or the fault
// to `err`) and returns the exit status (0, or 2 for a fault); nothing for
// a request that starts the program.
std::optional<int> AnswerWithoutStarting(const Request& request, std::ostream& out,
                                         std::ostream& err);

}  // namespace wexpan
