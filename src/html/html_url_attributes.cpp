#include "html/html_url_attributes.h"

#include <gumbo.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "base/error.h"
#include "html/child_call.h"
#include "text/text.h"

namespace wexpan {

namespace {

using Span = std::pair<std::size_t, std::size_t>;

// gumbo counts offsets in an unsigned int.
constexpr std::size_t kLargestText = std::size_t{1} << 31;

struct NamedKind {
  const char* name;
  UrlAttributeKind kind;
};

constexpr NamedKind kUrlAttributes[] = {
    {"href", UrlAttributeKind::Single},     {"src", UrlAttributeKind::Single},
    {"action", UrlAttributeKind::Single},   {"formaction", UrlAttributeKind::Single},
    {"poster", UrlAttributeKind::Single},   {"background", UrlAttributeKind::Single},
    {"cite", UrlAttributeKind::Single},     {"data", UrlAttributeKind::Single},
    {"longdesc", UrlAttributeKind::Single}, {"srcset", UrlAttributeKind::SrcSet},
    {"style", UrlAttributeKind::Style},
};

// Whose text the tokenizer reads as text up to their end tag: tags in it
// are not tags.
constexpr GumboTag kRawTextElements[] = {
    GUMBO_TAG_SCRIPT, GUMBO_TAG_STYLE,   GUMBO_TAG_TEXTAREA, GUMBO_TAG_TITLE,     GUMBO_TAG_XMP,
    GUMBO_TAG_IFRAME, GUMBO_TAG_NOEMBED, GUMBO_TAG_NOFRAMES, GUMBO_TAG_PLAINTEXT,
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The end of the start or end tag at `at` ("<" and a letter, or "</" and a
// letter): the position after its ">", or npos when the text ends first. A
// ">" in a quoted attribute value does not end it.
std::size_t TagEnd(std::string_view text, std::size_t at) {
  enum State { Name, BeforeName, AttrName, AfterName, BeforeValue, Quoted, Unquoted, AfterQuoted };
  State state = Name;
  char quote = 0;
  for (std::size_t i = at + (text[at + 1] == '/' ? 2 : 1); i < text.size(); ++i) {
    const char c = text[i];
    switch (state) {
      case Name:
      case Unquoted:
        if (c == '>') return i + 1;
        if (IsSpace(c) || (state == Name && c == '/')) state = BeforeName;
        break;
      case BeforeName:
      case AfterQuoted:
        if (c == '>') return i + 1;
        if (!IsSpace(c) && c != '/')
          state = AttrName;
        else
          state = BeforeName;
        break;
      case AttrName:
      case AfterName:
        if (c == '>') return i + 1;
        if (c == '=') {
          state = BeforeValue;
        } else if (c == '/') {
          state = BeforeName;
        } else if (IsSpace(c)) {
          state = AfterName;
        } else {
          state = AttrName;
        }
        break;
      case BeforeValue:
        if (c == '>') return i + 1;
        if (c == '"' || c == '\'') {
          quote = c;
          state = Quoted;
        } else if (!IsSpace(c)) {
          state = Unquoted;
        }
        break;
      case Quoted:
        if (c == quote) state = AfterQuoted;
        break;
    }
  }
  return std::string_view::npos;
}

// Reads the URL attributes of a text with gumbo, in this process.
class AttributeReader {
 public:
  explicit AttributeReader(std::string_view text) : text_(text) {}

  std::vector<UrlAttribute> Read() {
    ReadWhole();
    RecoverDroppedTags();
    std::sort(found_.begin(), found_.end(),
              [](const UrlAttribute& a, const UrlAttribute& b) { return a.begin < b.begin; });
    // Elements the parser copies (a formatting element reopened after a
    // block) carry the same attributes again.
    found_.erase(std::unique(found_.begin(), found_.end()), found_.end());
    return std::move(found_);
  }

 private:
  class Parse {
   public:
    Parse(std::string_view source, GumboTag context) {
      options_.max_errors = 0;
      options_.fragment_context = context;
      output_ = gumbo_parse_with_options(&options_, source.data(), source.size());
    }
    ~Parse() { gumbo_destroy_output(&options_, output_); }
    Parse(const Parse&) = delete;
    Parse& operator=(const Parse&) = delete;
    const GumboNode* document() const { return output_->document; }

   private:
    GumboOptions options_ = kGumboDefaultOptions;
    GumboOutput* output_;
  };

  // Where `piece`, which points into the text, stands in it.
  bool SpanOf(const GumboStringPiece& piece, Span& span) const {
    if (piece.data == nullptr || piece.length == 0) return false;
    const auto start = reinterpret_cast<std::uintptr_t>(text_.data());
    const auto at = reinterpret_cast<std::uintptr_t>(piece.data);
    if (at < start || at - start > text_.size() || piece.length > text_.size() - (at - start)) {
      return false;
    }
    span = {at - start, at - start + piece.length};
    return true;
  }

  void Cover(const GumboStringPiece& piece) {
    Span span;
    if (SpanOf(piece, span)) covered_.push_back(span);
  }

  // The whole text, as a body reads it: the attributes of the elements it
  // makes, and the spans it read as tags, comments and raw text.
  void ReadWhole() {
    const Parse parse(text_, GUMBO_TAG_BODY);
    std::vector<const GumboNode*> pending{parse.document()};
    while (!pending.empty()) {
      const GumboNode* node = pending.back();
      pending.pop_back();
      switch (node->type) {
        case GUMBO_NODE_DOCUMENT: {
          const GumboVector& children = node->v.document.children;
          for (unsigned i = children.length; i-- > 0;) {
            pending.push_back(static_cast<const GumboNode*>(children.data[i]));
          }
          break;
        }
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: {
          const GumboElement& element = node->v.element;
          Cover(element.original_tag);
          Cover(element.original_end_tag);
          TakeAttributes(element, 0);
          const bool rawText = element.tag_namespace == GUMBO_NAMESPACE_HTML &&
                               std::find(std::begin(kRawTextElements), std::end(kRawTextElements),
                                         element.tag) != std::end(kRawTextElements);
          const std::optional<UrlAttributeKind> textKind = TextKindOf(element);
          for (unsigned i = element.children.length; i-- > 0;) {
            const auto* child = static_cast<const GumboNode*>(element.children.data[i]);
            if (rawText && child->type == GUMBO_NODE_TEXT) {
              Cover(child->v.text.original_text);
              if (textKind) TakeText(element, child->v.text.original_text, *textKind);
            }
            pending.push_back(child);
          }
          break;
        }
        case GUMBO_NODE_COMMENT:
        case GUMBO_NODE_CDATA:
          Cover(node->v.text.original_text);
          break;
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
          // A text node's span runs over the tags dropped inside it.
          break;
      }
    }
  }

  // Start tags that the body drops (a <td> outside a table, <body>,
  // <frame>) are in no element of the tree: each is found in the spans
  // the parser read as nothing else and read again alone, where it is
  // kept. Its end is found as the tokenizer finds it, so that a quoted "<"
  // in one of its attributes is not taken for another tag.
  void RecoverDroppedTags() {
    std::sort(covered_.begin(), covered_.end());
    std::size_t next = 0;  // the first covered span that may lie ahead
    std::size_t i = 0;
    while (i < text_.size()) {
      while (next < covered_.size() && covered_[next].second <= i) ++next;
      if (next < covered_.size() && covered_[next].first <= i) {
        i = covered_[next].second;
        continue;
      }
      const std::size_t nextCovered = next < covered_.size() ? covered_[next].first : text_.size();
      if (text_[i] != '<' || i + 1 >= text_.size()) {
        ++i;
        continue;
      }
      const char c = text_[i + 1];
      std::size_t end;
      if (IsAsciiAlpha(c) || (c == '/' && i + 2 < text_.size() && IsAsciiAlpha(text_[i + 2]))) {
        end = TagEnd(text_, i);
        if (end == std::string_view::npos) return;  // the text ends inside the tag
        if (end > nextCovered) {
          // The parser read this differently; leave it be.
          ++i;
          continue;
        }
        if (c != '/') ReadDroppedTag(i, end);
      } else if (c == '!' || c == '?') {
        // A declaration or a processing instruction the parser dropped.
        end = text_.find('>', i);
        if (end == std::string_view::npos) return;
        ++end;
      } else {
        ++i;
        continue;
      }
      i = end;
    }
  }

  // Reads the start tag at [begin, end) alone, in the first context that
  // keeps it.
  void ReadDroppedTag(std::size_t begin, std::size_t end) {
    const std::string_view tag = text_.substr(begin, end - begin);
    for (const GumboTag context : {GUMBO_TAG_TEMPLATE, GUMBO_TAG_LAST, GUMBO_TAG_FRAMESET}) {
      const Parse parse(tag, context);
      if (const GumboElement* element = ElementAt(parse.document(), tag)) {
        TakeAttributes(*element, begin);
        return;
      }
    }
  }

  // The element of the tree whose start tag is the whole of `tag`.
  static const GumboElement* ElementAt(const GumboNode* node, std::string_view tag) {
    std::vector<const GumboNode*> pending{node};
    while (!pending.empty()) {
      node = pending.back();
      pending.pop_back();
      const GumboVector* children = nullptr;
      if (node->type == GUMBO_NODE_DOCUMENT) {
        children = &node->v.document.children;
      } else if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) {
        const GumboElement& element = node->v.element;
        if (element.original_tag.data == tag.data() && element.original_tag.length == tag.size()) {
          return &element;
        }
        children = &element.children;
      }
      if (children == nullptr) continue;
      for (unsigned i = 0; i < children->length; ++i) {
        pending.push_back(static_cast<const GumboNode*>(children->data[i]));
      }
    }
    return nullptr;
  }

  static std::optional<UrlAttributeKind> TextKindOf(const GumboElement& element) {
    if (element.tag_namespace != GUMBO_NAMESPACE_HTML) return std::nullopt;
    if (element.tag == GUMBO_TAG_SCRIPT) return UrlAttributeKind::ScriptText;
    if (element.tag == GUMBO_TAG_STYLE) return UrlAttributeKind::StyleText;
    return std::nullopt;
  }

  // The text of a script or style element, when the parser's span of it
  // lies between the element's own tags.
  void TakeText(const GumboElement& element, const GumboStringPiece& text, UrlAttributeKind kind) {
    Span span;
    Span tag;
    if (!SpanOf(text, span) || !SpanOf(element.original_tag, tag) || span.first < tag.second) {
      return;
    }
    Span endTag;
    if (SpanOf(element.original_end_tag, endTag) && span.second > endTag.first) return;
    found_.push_back({kind, span.first, span.second});
  }

  // The URL attributes of `element`, parsed from a buffer that begins at
  // `base` in the text.
  void TakeAttributes(const GumboElement& element, std::size_t base) {
    for (unsigned i = 0; i < element.attributes.length; ++i) {
      const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
      const std::optional<UrlAttributeKind> kind = KindOf(attribute->name);
      if (!kind) continue;
      UrlAttribute found{*kind, 0, 0};
      if (Verify(*attribute, base, found)) found_.push_back(found);
    }
  }

  static std::optional<UrlAttributeKind> KindOf(const char* name) {
    for (const NamedKind& named : kUrlAttributes) {
      if (std::strcmp(name, named.name) == 0) return named.kind;
    }
    if (std::strncmp(name, "on", 2) == 0 && name[2] != '\0') return UrlAttributeKind::Handler;
    return std::nullopt;
  }

  // Whether the value of `attribute` really stands where the parser says,
  // in the form the parser read: after an "=", in matching quotes or none,
  // and decoding to the parser's value. Sets the span between the quotes.
  bool Verify(const GumboAttribute& attribute, std::size_t base, UrlAttribute& found) const {
    Span span;
    if (!SpanOf(attribute.original_value, span)) return false;
    auto [begin, end] = span;
    if (attribute.value_start.offset + base != begin || attribute.value_end.offset + base != end) {
      return false;
    }
    std::size_t before = begin;
    while (before > 0 && IsSpace(text_[before - 1])) --before;
    if (before == 0 || text_[before - 1] != '=') return false;
    const char quote = text_[begin];
    if (quote == '"' || quote == '\'') {
      if (end - begin < 2 || text_[end - 1] != quote) return false;
      ++begin;
      --end;
      if (text_.substr(begin, end - begin).find(quote) != std::string_view::npos) return false;
    } else {
      for (std::size_t i = begin; i < end; ++i) {
        if (IsSpace(text_[i]) || text_[i] == '>') return false;
      }
    }
    DecodedValue decoded;
    if (!DecodeAttributeValue(text_.substr(begin, end - begin), decoded) ||
        decoded.text != std::string_view(attribute.value)) {
      return false;
    }
    found.begin = begin;
    found.end = end;
    return true;
  }

  std::string_view text_;
  std::vector<UrlAttribute> found_;
  std::vector<Span> covered_;
};

// What the child sends for one attribute.
struct Record {
  std::uint64_t kind;
  std::uint64_t begin;
  std::uint64_t end;
};

bool MayHoldUrlAttributes(std::string_view html) {
  if (html.find('<') == std::string_view::npos) return false;
  const std::string lower = LowerAscii(html);
  for (const NamedKind& named : kUrlAttributes) {
    if (lower.find(named.name) != std::string::npos) return true;
  }
  if (lower.find("script") != std::string::npos) return true;
  // An attribute's name follows a space, a "/" or (with an error, but
  // read) a quoted value.
  for (std::size_t at = lower.find("on", 1); at != std::string::npos;
       at = lower.find("on", at + 1)) {
    const char before = lower[at - 1];
    if (IsSpace(before) || before == '/' || before == '"' || before == '\'') return true;
  }
  return false;
}

[[noreturn]] void RaiseUnreadable() { Raise(Failure::UnreadableHtml, "FindUrlAttributes"); }

}  // namespace

std::vector<UrlAttribute> FindUrlAttributes(std::string_view html) {
  if (!MayHoldUrlAttributes(html)) return {};
  if (html.size() >= kLargestText) RaiseUnreadable();
  const ChildOutcome outcome = RunInChild([html] {
    const std::vector<UrlAttribute> found = AttributeReader(html).Read();
    std::string out(found.size() * sizeof(Record), '\0');
    for (std::size_t i = 0; i < found.size(); ++i) {
      const Record record{static_cast<std::uint64_t>(found[i].kind), found[i].begin, found[i].end};
      std::memcpy(out.data() + i * sizeof(Record), &record, sizeof record);
    }
    return out;
  });
  if (!outcome.returned) {
    // An abort or a crash is the parser's: gumbo gives up on some texts.
    // Any other end is a fault of ours (a sanitizer's report, say).
    if (outcome.signal != 0) RaiseUnreadable();
    Raise(Failure::Internal, "FindUrlAttributes",
          "the HTML reader ended with status " + std::to_string(outcome.exitStatus));
  }
  if (outcome.output.size() % sizeof(Record) != 0) RaiseUnreadable();
  std::vector<UrlAttribute> found(outcome.output.size() / sizeof(Record));
  std::size_t last = 0;
  for (std::size_t i = 0; i < found.size(); ++i) {
    Record record;
    std::memcpy(&record, outcome.output.data() + i * sizeof(Record), sizeof record);
    if (record.kind > static_cast<std::uint64_t>(UrlAttributeKind::StyleText) ||
        record.begin < last || record.end < record.begin || record.end > html.size()) {
      RaiseUnreadable();
    }
    found[i] = {static_cast<UrlAttributeKind>(record.kind), record.begin, record.end};
    last = record.end;
  }
  return found;
}

}  // namespace wexpan
