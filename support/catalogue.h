// SPDX-License-Identifier: Apache-2.0
// The text catalogue: every replaceable text the designer shows (menus,
// tooltips, dialog labels, messages), each a named entry with a default text
// and a fixed length, overridable in section `ReportDesigner` of `velmors.ini`
// in the working directory.
//
//   support::Texts().Text("DesignerItemNewLayout")        -> "&New layout"
//   support::Texts().Text("TextsDetailArea")              -> "DetailArea"
//   support::Texts().Text("TextsDetailArea", support::Place::kReportProperties)
//                                                         -> "Detail area"
//
// Lifecycle: the catalogue lives in the library context. It is filled once,
// by FillCatalogue() (the designer entry calls it first) or by the first
// Texts() call, and never again until the context is reset; later changes to
// the file are not seen. Entries hold the file's value cut to the entry's
// length (40, 60 or 255 characters; UTF-8 is cut at whole characters), or the
// default when the file or the key is missing. An empty value in the file
// gives an empty text. Text() returns the entry with trailing blanks removed.
//
// Thread safety: none; the host's user-interface thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::support {

inline constexpr const char* kCatalogueFile = "velmors.ini";
inline constexpr const char* kCatalogueSection = "ReportDesigner";

// Two keys fill two entries each: `TextsPaper` and `TextsDetailArea` have one
// entry for the canvas status text and one for the report properties dialog.
// For every other key the place makes no difference.
enum class Place { kCanvas, kReportProperties };

// One entry of the catalogue as built into the library.
struct CatalogueEntry {
  const char* key;
  const char* defaultText;  // a trailing blank belongs to the default
  size_t length;            // characters kept of a value from the file
  Place place = Place::kCanvas;
};

// Every entry, in catalogue order.
std::span<const CatalogueEntry> CatalogueEntries();

class Catalogue {
 public:
  Catalogue();

  // Reads every entry from `fileName` (missing file or key: the default).
  // Does nothing when already filled. `busy` (may be empty) is called with
  // true before reading and false after, for the wait cursor.
  void Fill(const std::string& fileName, const std::function<void(bool busy)>& busy = {});

  bool filled() const { return filled_; }

  // The entry's text without trailing blanks; an empty text for a key that
  // is not in the catalogue. Keys compare exactly (they are program names).
  std::string Text(std::string_view key, Place place = Place::kCanvas) const;

  // Whether `key` names an entry.
  bool Has(std::string_view key) const;

 private:
  const std::string* Find(std::string_view key, Place place) const;

  std::vector<std::string> texts_;  // parallel to CatalogueEntries()
  bool filled_ = false;
};

// Fills the library's catalogue from `velmors.ini` in the working directory,
// once per library lifetime, showing the toolkit's wait cursor meanwhile.
void FillCatalogue();

// The library's catalogue, filled on first use (without touching the cursor)
// if FillCatalogue has not run.
Catalogue& Texts();

// A velmors.ini with every key and its built-in text, to translate: read as
// it is, it gives every entry its default. A key of two entries (two
// defaults, one value in the file) is there as a comment.
std::string CatalogueTemplate();

// Cuts `text` to at most `length` UTF-8 characters (a byte that is not part
// of a well-formed sequence counts as one character).
std::string CutToLength(std::string_view text, size_t length);

}  // namespace velmor::support
