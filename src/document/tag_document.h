// The tag document: what a tag file stores, in one plain record. Which
// file it came from and whether it was edited since are the window's
// affair (ui/open_document.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace wexpan {

// The list of HTML files, in list order. Names need not be unique: a list
// read from a file is taken as it stands, empty names and repeats included.
// The list box of the main window shows Names[r] in row r.
struct FileList {
  std::vector<std::string> names;
  std::size_t Count() const { return names.size(); }
};

struct TagDocument {
  std::string tagStart;
  std::string tagEnd;
  std::string betweenText;
  FileList files;
  // End tags may close other kinds of block too: each one is looked for
  // behind its start tag (EndTagMode::Shared).
  bool sharedEndTag = false;
  // The text is written as it stands in a page of the block's home folder
  // (master_text.h), and its relative links are fitted to each page's folder.
  bool fitLinks = false;
  // The master file that holds the block's text, as the user gave it (a
  // relative name is taken from the tag file's folder); empty when the text
  // is BetweenText. A document with a master stores no text of its own, so
  // BetweenText then only holds what the window shows of the master.
  std::string textFrom;
  // The head the master opens with (master_text.h: SplitMasterHead), when
  // BetweenText came from it: kept out of the text, it declares the
  // master's charset and goes back in front of the text when the master is
  // written. Never stored in the tag file.
  std::string masterHead;
};

// Replaces `list` with the names of `text`, split at every CR LF. The empty
// text gives the empty list; any other text one name more than it holds
// separators ("a\r\n" gives "a" and ""). A lone CR or LF stays in a name.
void ParseFilenames(FileList& list, std::string_view text);

// Sets `joined` to the names of `list` with CR LF between them, none after
// the last. Undoes ParseFilenames, except that a list of one empty name
// joins to the empty text.
void RevertFilenames(const FileList& list, std::string& joined);

// Makes `doc` the new, empty document: no tags, no between text, no files.
void ResetToNewDocument(TagDocument& doc);

}  // namespace wexpan
