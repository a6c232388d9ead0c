#include "document/job_check.h"

#include <algorithm>

#include "text/text.h"

namespace wexpan {

namespace {

constexpr const char* kRunsAgain =
    ": a second run would end the block there and change the pages again.";

// Which of the three texts written for a block hold the end tag found at
// `at`, before the place where it was written.
std::string EarlyEndTag(std::size_t at, std::size_t startSize, std::size_t betweenSize,
                        std::size_t endSize) {
  const std::size_t until = at + endSize;
  const std::size_t betweenEnd = startSize + betweenSize;
  std::string where;
  if (at < startSize) {
    if (until <= startSize) {
      where = "Tag Start holds Tag End";
    } else if (until <= betweenEnd) {
      where = "Tag Start followed by the text between holds Tag End";
    } else if (betweenSize == 0) {
      where = "Tag Start followed by Tag End holds Tag End before its own place";
    } else {
      where = "Tag Start, the text between and Tag End hold Tag End before its own place";
    }
  } else if (until <= betweenEnd) {
    where = "The text between holds Tag End";
  } else {
    where = "The text between followed by Tag End holds Tag End before its own place";
  }
  return where + kRunsAgain;
}

// Two kinds that close with the same end tag and look for it behind their
// own start tags: each block ends at the first end tag behind its start,
// whoever wrote it, so the end tag itself does not tell them apart.
bool SharesEndTag(const RunBlock& a, const RunBlock& b) {
  return a.mode == EndTagMode::Shared && b.mode == EndTagMode::Shared && a.tagEnd == b.tagEnd;
}

std::string Refusal(const RunBlock& holder, std::string_view holderText, const RunBlock& held,
                    std::string_view heldTag) {
  std::string words = "The " + std::string(holderText) + " of " + std::string(holder.origin) +
                      " holds the " + std::string(heldTag) + " of " + std::string(held.origin) +
                      ": a second run would change the pages again.";
  if (holder.tagEnd == held.tagEnd && !SharesEndTag(holder, held)) {
    words +=
        " Kinds of block that close with one end tag run together with shared end tags "
        "(\"shared-end-tag\" in each tag file, or --shared-end-tag).";
  }
  return words;
}

// Kinds that share an end tag are told apart by their start tags alone, so
// neither may hold the other, nor end with what the other begins with: a
// page could then hold both at once and a run could not tell which block
// is where.
std::optional<std::string> StartTagsMeet(const RunBlock& a, const RunBlock& b) {
  for (const auto& [x, y] : {std::pair(&a, &b), std::pair(&b, &a)}) {
    if (x->tagStart.find(y->tagStart) != std::string_view::npos) {
      return Refusal(*x, "start tag", *y, "start tag");
    }
    for (std::size_t n = 1; n < std::min(x->tagStart.size(), y->tagStart.size()); ++n) {
      if (x->tagStart.ends_with(y->tagStart.substr(0, n))) {
        return "The start tag of " + std::string(x->origin) + " ends with what the start tag of " +
               std::string(y->origin) +
               " begins with: with a shared end tag a page could hold both at once.";
      }
    }
  }
  return std::nullopt;
}

// Within what `writer` writes, a tag of `reader` would be found by the
// next run, which would then rewrite (or fail) what the writer wrote. With
// a shared end tag the writer's own end tag, in its place, is the one both
// kinds close with.
std::optional<std::string> Writes(const RunBlock& writer, const RunBlock& reader) {
  const bool shared = SharesEndTag(writer, reader);
  const std::pair<std::string_view, std::string_view> tags[] = {{reader.tagStart, "start tag"},
                                                                {reader.tagEnd, "end tag"}};
  const std::pair<std::string_view, std::string_view> texts[] = {
      {writer.tagStart, "start tag"}, {writer.between, "text between"}, {writer.tagEnd, "end tag"}};
  std::string written;
  written.append(writer.tagStart).append(writer.between).append(writer.tagEnd);
  const std::size_t ownEnd = written.size() - writer.tagEnd.size();
  for (const auto& [tag, tagName] : tags) {
    const bool sharedEnd = shared && tag.data() == reader.tagEnd.data();
    // A tag that holds one of the writer's tags can begin or end in what
    // the writer wrote around it.
    for (const auto& [own, ownName] : {texts[0], texts[2]}) {
      if (sharedEnd && own.data() == writer.tagEnd.data()) continue;
      if (tag.find(own) != std::string_view::npos) return Refusal(reader, tagName, writer, ownName);
    }
    std::size_t at = written.find(tag);
    if (sharedEnd && at == ownEnd) at = std::string::npos;
    if (at == std::string::npos) continue;
    // Which of the written texts the tag begins in.
    std::size_t from = 0;
    for (const auto& [text, textName] : texts) {
      if (at < from + text.size()) return Refusal(writer, textName, reader, tagName);
      from += text.size();
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> JobRefusal(std::string_view tagStart, std::string_view tagEnd,
                                      std::string_view between, EndTagMode mode) {
  if (TrimSpaces(tagStart).empty() || TrimSpaces(tagEnd).empty()) {
    return "Tags can't resolve to blank spaces";
  }
  if (tagStart == tagEnd) return "Tag Start must be different from Tag End!";

  // A run leaves every block it accepts as start tag, between text, end tag,
  // and copies the text around the blocks. Neither tag can begin in the
  // copied text in front of a block and end inside its start tag, since the
  // first run would have found it there. So a second run finds the same
  // start tag, and finds the same end tag unless one of two things happens.
  std::string block;
  block.reserve(tagStart.size() + between.size() + tagEnd.size());
  block.append(tagStart).append(between).append(tagEnd);

  // First: the end tag turns up inside the written block before its place.
  // The second run ends the block there and copies what follows it: the
  // page grows, or the rest no longer parses. With shared end tags the
  // search starts behind the start tag, so only the between text and the
  // end tag can hold it.
  const std::size_t written = tagStart.size() + between.size();
  const std::size_t early = block.find(tagEnd, mode == EndTagMode::Shared ? tagStart.size() : 0);
  if (early < written) return EarlyEndTag(early, tagStart.size(), between.size(), tagEnd.size());

  // With shared end tags a block whose content holds the start tag's
  // convention fails the page, and a second run finds the between text as
  // the content of every block it wrote. End tags in front of a block are
  // passed over, so the fault below cannot happen there.
  if (mode == EndTagMode::Shared) {
    const std::string_view convention = StartTagConvention(tagStart);
    if (between.find(convention) == std::string_view::npos) return std::nullopt;
    return std::string(convention.size() == tagStart.size()
                           ? "The text between holds Tag Start"
                           : "The text between holds Tag Start's text up to its first double "
                             "quote") +
           ": with shared end tags a second run would take it for the start of another block "
           "and fail the pages.";
  }

  // Second: an end tag that begins in the text in front of the block and
  // runs over the whole start tag into what was written behind it. That
  // needs the end tag to hold the start tag with something on both sides:
  // the left-hand part must be able to end the text in front of a block
  // (no start tag begins in it), and the right-hand part must be how the
  // between text and end tag begin. A page whose text before a block ends
  // with the left-hand part then reads fine once and fails on the second
  // run, its end tag now in front of its start tag.
  const std::string_view writtenBehind = std::string_view(block).substr(tagStart.size());
  std::string leftAndStart;
  for (std::size_t at = 1; at + tagStart.size() < tagEnd.size(); ++at) {
    if (tagEnd.substr(at, tagStart.size()) != tagStart) continue;
    if (!writtenBehind.starts_with(tagEnd.substr(at + tagStart.size()))) continue;
    leftAndStart.assign(tagEnd.substr(0, at + tagStart.size()));
    if (leftAndStart.find(tagStart) == at) {
      return std::string(
          "Tag End holds Tag Start followed by the beginning of the text between and Tag End: "
          "a second run could find Tag End in front of a block and stop.");
    }
  }
  return std::nullopt;
}

std::optional<std::string> RunRefusal(
    const std::vector<RunBlock>& blocks,
    const std::vector<std::pair<std::size_t, std::size_t>>& together) {
  for (const RunBlock& block : blocks) {
    if (auto refusal = JobRefusal(block.tagStart, block.tagEnd, block.between, block.mode)) {
      return std::string(block.origin) + ": " + *refusal;
    }
  }
  for (const auto& [first, second] : together) {
    const RunBlock& a = blocks[first];
    const RunBlock& b = blocks[second];
    if (SharesEndTag(a, b)) {
      if (auto refusal = StartTagsMeet(a, b)) return refusal;
    }
    if (auto refusal = Writes(a, b)) return refusal;
    if (auto refusal = Writes(b, a)) return refusal;
  }
  return std::nullopt;
}

}  // namespace wexpan
