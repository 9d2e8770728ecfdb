// SPDX-License-Identifier: Apache-2.0
// The named fields of the contents record layouts, for readers and writers
// of records as named values (JSON in velmor-store and on the clipboard).
#pragma once

#include "store/contents.h"

namespace velmor::store {

// Calls visit(name, member, width) for every field of a layout; width is the
// byte width of a string field and 0 otherwise.
template <class Visit>
void Fields(ReportSettings& s, Visit&& visit) {
  visit("unitCode", s.unitCode, 1);
  visit("orientationCode", s.orientationCode, 1);
  visit("paperWidth", s.paperWidth, 0);
  visit("paperHeight", s.paperHeight, 0);
  visit("detailLeft", s.detailLeft, 0);
  visit("detailTop", s.detailTop, 0);
  visit("detailWidth", s.detailWidth, 0);
  visit("detailHeight", s.detailHeight, 0);
  visit("fontName", s.fontName, kFontNameWidth);
  visit("fontStyle", s.fontStyle, 0);
  visit("fontSize", s.fontSize, 0);
  visit("fontColour", s.fontColour, 0);
}

template <class Visit>
void Fields(BandRecord& b, Visit&& visit) {
  visit("bandIndex", b.bandIndex, 0);
  visit("left", b.left, 0);
  visit("top", b.top, 0);
  visit("width", b.width, 0);
  visit("height", b.height, 0);
  visit("bandName", b.bandName, kBandNameWidth);
  visit("fixedOnPage", b.fixedOnPage, 0);
  visit("pageBefore", b.pageBefore, 0);
  visit("pageAfter", b.pageAfter, 0);
  visit("keepWithPrior", b.keepWithPrior, 0);
  visit("keepWithNext", b.keepWithNext, 0);
}

template <class Visit>
void Fields(ControlRecord& c, Visit&& visit) {
  visit("bandIndex", c.bandIndex, 0);
  visit("left", c.left, 0);
  visit("top", c.top, 0);
  visit("width", c.width, 0);
  visit("height", c.height, 0);
  visit("userFieldName", c.userFieldName, kFieldNameWidth);
  visit("fieldName", c.fieldName, kFieldNameWidth);
  visit("justification", c.justification, 1);
  visit("resize", c.resize, 0);
  visit("text", c.text, kControlTextWidth);
  visit("transparent", c.transparent, 0);
  visit("lineColour", c.lineColour, 0);
  visit("fillColour", c.fillColour, 0);
  visit("roundCorners", c.roundCorners, 0);
  visit("fontName", c.fontName, kFontNameWidth);
  visit("fontStyle", c.fontStyle, 0);
  visit("fontSize", c.fontSize, 0);
  visit("fontColour", c.fontColour, 0);
}

}  // namespace velmor::store
