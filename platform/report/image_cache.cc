// SPDX-License-Identifier: Apache-2.0
#include "platform/report/image_cache.h"

namespace velmor::report::internal {

namespace {

// A few large logos and photos of a design, decoded.
constexpr size_t kSharedBytes = size_t{256} << 20;

size_t PixelBytes(const QImage& image) { return static_cast<size_t>(image.sizeInBytes()); }

}  // namespace

ImageCache& ImageCache::Shared() {
  static ImageCache* cache = new ImageCache(kSharedBytes);  // outlives every printer
  return *cache;
}

std::optional<QImage> ImageCache::Find(const platform::FileIdentity& file) {
  std::lock_guard<std::mutex> hold(lock_);
  auto found = entries_.find(file);
  if (found == entries_.end()) return std::nullopt;
  order_.splice(order_.begin(), order_, found->second.used);
  return found->second.image;
}

void ImageCache::Keep(const platform::FileIdentity& file, const QImage& image) {
  const size_t size = PixelBytes(image);
  if (image.isNull() || size > maxBytes_) return;
  std::lock_guard<std::mutex> hold(lock_);
  if (entries_.count(file) != 0) return;
  while (bytes_ + size > maxBytes_ && !order_.empty()) {
    auto last = entries_.find(order_.back());
    bytes_ -= PixelBytes(last->second.image);
    entries_.erase(last);
    order_.pop_back();
  }
  order_.push_front(file);
  entries_.emplace(file, Entry{image, order_.begin()});
  bytes_ += size;
}

size_t ImageCache::bytes() const {
  std::lock_guard<std::mutex> hold(lock_);
  return bytes_;
}

}  // namespace velmor::report::internal
