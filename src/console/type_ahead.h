// The type-ahead buffer: a ring of 50 key events, so it holds at most 49
// keys; a key that arrives while it is full is lost.
#pragma once

#include <array>
#include <cstddef>

namespace zephranol {

struct KeyEvent {
  int code = 0;
  int row = -1;  // the cell of a mouse press
  int col = -1;
};

class TypeAhead {
 public:
  static constexpr std::size_t kRingSize = 50;

  bool empty() const { return head_ == tail_; }
  bool full() const { return next(tail_) == head_; }
  // How many more keys it holds.
  std::size_t room() const {
    const std::size_t held = (tail_ + kRingSize - head_) % kRingSize;
    return kRingSize - 1 - held;
  }
  // False (the key is lost) when the ring is full.
  bool push(const KeyEvent& e) {
    if (full()) return false;
    ring_[tail_] = e;
    tail_ = next(tail_);
    return true;
  }
  // REQUIRES: !empty().
  KeyEvent pop() {
    KeyEvent e = ring_[head_];
    head_ = next(head_);
    return e;
  }

 private:
  static std::size_t next(std::size_t i) { return i + 1 == kRingSize ? 0 : i + 1; }

  std::array<KeyEvent, kRingSize> ring_{};
  std::size_t head_ = 0;
  std::size_t tail_ = 0;
};

}  // namespace zephranol
