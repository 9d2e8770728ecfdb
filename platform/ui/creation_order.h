// SPDX-License-Identifier: Apache-2.0
// The numbers of a window's controls in creation order. A designer window
// holds tens of thousands of controls and destroys them one by one, so a
// removal must not cost a pass over all of them: adding and removing take
// logarithmic time, iteration is oldest first.
//
// REQUIRES: a number is added only while it is not held (a control destroyed
// and created again under its number is removed first, and comes back as
// the newest).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <unordered_map>
#include <vector>

namespace velmor::ui {

class CreationOrder {
  using Sequence = std::map<uint64_t, int>;

 public:
  class Iterator {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = int;
    using difference_type = std::ptrdiff_t;
    using pointer = const int*;
    using reference = const int&;

    Iterator() = default;
    explicit Iterator(Sequence::const_iterator at) : at_(at) {}
    const int& operator*() const { return at_->second; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++at_;
      return before;
    }
    Iterator& operator--() {
      --at_;
      return *this;
    }
    Iterator operator--(int) {
      Iterator before = *this;
      --at_;
      return before;
    }
    bool operator==(const Iterator&) const = default;

   private:
    Sequence::const_iterator at_;
  };

  void push_back(int number) {
    uint64_t sequence = next_++;
    bySequence_.emplace(sequence, number);
    sequenceOf_[number] = sequence;
  }
  void erase(int number) {
    auto found = sequenceOf_.find(number);
    if (found == sequenceOf_.end()) return;
    bySequence_.erase(found->second);
    sequenceOf_.erase(found);
  }
  // The number created just before `number`; 0 when none or not held.
  int Previous(int number) const {
    auto found = sequenceOf_.find(number);
    if (found == sequenceOf_.end()) return 0;
    auto at = bySequence_.find(found->second);
    return at == bySequence_.begin() ? 0 : std::prev(at)->second;
  }
  size_t size() const { return bySequence_.size(); }
  bool empty() const { return bySequence_.empty(); }
  Iterator begin() const { return Iterator(bySequence_.begin()); }
  Iterator end() const { return Iterator(bySequence_.end()); }
  std::reverse_iterator<Iterator> rbegin() const { return std::reverse_iterator<Iterator>(end()); }
  std::reverse_iterator<Iterator> rend() const { return std::reverse_iterator<Iterator>(begin()); }
  std::vector<int> ToVector() const { return std::vector<int>(begin(), end()); }

 private:
  Sequence bySequence_;
  std::unordered_map<int, uint64_t> sequenceOf_;
  uint64_t next_ = 0;
};

}  // namespace velmor::ui
