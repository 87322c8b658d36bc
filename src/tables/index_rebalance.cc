// Key rotation between two sibling pages. Items are not moved inside a page:
// the right page's item offsets are permuted so that its items keep their
// place in the block while their slots shift.
#include "tables/index_rebalance.h"

#include <vector>

namespace zephranol {

namespace {

// Slots 0 ... count (keys and the slot-c child) move up by d; the d slots
// they run over supply the items for the freed slots 0 ... d-1.
void shiftSlotsUp(IndexPage& page, std::size_t count, std::size_t d) {
  std::vector<std::uint16_t> offsets(count + 1 + d);
  for (std::size_t s = 0; s < offsets.size(); ++s) offsets[s] = page.itemOffset(s);
  for (std::size_t s = 0; s <= count; ++s) page.setItemOffset(s + d, offsets[s]);
  for (std::size_t s = 0; s < d; ++s) page.setItemOffset(s, offsets[count + 1 + s]);
}

// Slots d ... count move down to 0 ... count-d; the d slots that fall off the
// front go to the slots the shift leaves behind.
void shiftSlotsDown(IndexPage& page, std::size_t count, std::size_t d) {
  std::vector<std::uint16_t> offsets(count + 1);
  for (std::size_t s = 0; s <= count; ++s) offsets[s] = page.itemOffset(s);
  for (std::size_t s = d; s <= count; ++s) page.setItemOffset(s - d, offsets[s]);
  for (std::size_t s = 0; s < d; ++s) page.setItemOffset(count - d + 1 + s, offsets[s]);
}

void rotateRight(IndexPage& parent, std::size_t sep, IndexPage& left, IndexPage& right,
                 std::size_t target) {
  const std::size_t leftCount = left.keyCount();
  const std::size_t rightCount = right.keyCount();
  const std::size_t d = leftCount - target;
  shiftSlotsUp(right, rightCount, d);
  right.setItem(d - 1, left.child(leftCount), parent.recordNumber(sep), parent.key(sep));
  for (std::size_t j = 0; j + 1 < d; ++j) {
    const std::size_t from = target + 1 + j;
    right.setItem(j, left.child(from), left.recordNumber(from), left.key(from));
  }
  // Key `target` of the left page goes up; its child stays in that slot,
  // which is now the left page's slot-c child.
  parent.setEntry(sep, left.recordNumber(target), left.key(target));
  left.setKeyCount(static_cast<std::uint16_t>(target));
  right.setKeyCount(static_cast<std::uint16_t>(rightCount + d));
}

void rotateLeft(IndexPage& parent, std::size_t sep, IndexPage& left, IndexPage& right,
                std::size_t target) {
  const std::size_t leftCount = left.keyCount();
  const std::size_t rightCount = right.keyCount();
  const std::size_t d = target - leftCount;
  // The old separator keeps the left page's old slot-c child as its child.
  left.setEntry(leftCount, parent.recordNumber(sep), parent.key(sep));
  for (std::size_t j = 0; j + 1 < d; ++j) {
    left.setItem(leftCount + 1 + j, right.child(j), right.recordNumber(j), right.key(j));
  }
  left.setChild(target, right.child(d - 1));
  parent.setEntry(sep, right.recordNumber(d - 1), right.key(d - 1));
  shiftSlotsDown(right, rightCount, d);
  left.setKeyCount(static_cast<std::uint16_t>(target));
  right.setKeyCount(static_cast<std::uint16_t>(rightCount - d));
}

}  // namespace

bool rebalanceSiblings(IndexPage& parent, std::size_t separator, IndexPage& left,
                       IndexPage& right) {
  const std::size_t leftCount = left.keyCount();
  const std::size_t target = (leftCount + right.keyCount() + 1) / 2;
  if (leftCount == target) return false;
  if (leftCount > target) {
    rotateRight(parent, separator, left, right, target);
  } else {
    rotateLeft(parent, separator, left, right, target);
  }
  return true;
}

}  // namespace zephranol
