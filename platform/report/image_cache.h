// SPDX-License-Identifier: Apache-2.0
// Decoded image files shared by every print run of the process: the jobs of
// a batch and the pages of a report decode a logo once, not once each.
// Internal to the engine.
//
// Entries are keyed by the file's identity (device, inode, size, times), so
// a file changed on disk is decoded again. The cache holds at most a set
// number of pixel bytes and drops what was used least recently; an image
// larger than that is never kept. Safe to use from any thread; what Find
// returns is a copy of its own (QImage shares the pixels, not the object).
#pragma once

#include <QImage>
#include <cstddef>
#include <list>
#include <map>
#include <mutex>
#include <optional>

#include "platform/files.h"

namespace velmor::report::internal {

class ImageCache {
 public:
  explicit ImageCache(size_t maxBytes) : maxBytes_(maxBytes) {}

  // The one every printer of the process uses.
  static ImageCache& Shared();

  std::optional<QImage> Find(const platform::FileIdentity& file);
  void Keep(const platform::FileIdentity& file, const QImage& image);
  size_t bytes() const;

 private:
  using Order = std::list<platform::FileIdentity>;  // most recently used first
  struct Entry {
    QImage image;
    Order::iterator used;
  };

  const size_t maxBytes_;
  mutable std::mutex lock_;
  std::map<platform::FileIdentity, Entry> entries_;
  Order order_;
  size_t bytes_ = 0;
};

}  // namespace velmor::report::internal
