// What adopting a site says at its end: one row for each kind, the pages
// left out and why, the regions left alone, and how many pages an update
// with the new tag files would change.
//
//   Tag file         Pages  Texts  After fitting  Master            Links   Change  Left out
//   blocks/menu.tag      4      3              1  -                 fitted       0         1
//   blocks/foot.tag      5      1              1  Library/foot.lbi  -            1         0
//
//   Left out of blocks/menu.tag: site/old.html, its start tag at line 9 has no end tag
//   ...
//   1 page would change, 1 left out.
//   wexpan update --check blocks lists the pages that would change; ...
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "adopt/adopt_plan.h"

namespace wexpan {

// The distinct pages an update with the plan's tag files would change, and
// those left out of one or more of them, each in page order.
std::vector<std::size_t> ChangingPages(const AdoptPlan& plan);
std::vector<std::size_t> LeftOutPages(const AdoptPlan& plan);

// The summary, lines ending in LF; names are shown from the current folder.
std::string AdoptionSummary(const AdoptPlan& plan);

}  // namespace wexpan
