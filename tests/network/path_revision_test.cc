// The revision rule over transitions held in memory.
#include "network/path_revision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace zephranol {
namespace {

using Matrix = std::vector<std::vector<double>>;  // v[i - 1][j - 1]

constexpr std::uint16_t kValueWidth = 10;
constexpr std::uint16_t kValueDecimals = 8;

// The transitions of a table built from v, in the order of the index on
// -NCITING: groups from the last node down, cited nodes ascending.
std::vector<TransitionRow> rowsInIndexOrder(const Matrix& v, bool asIntegers = false) {
  std::vector<TransitionRow> rows;
  const int size = static_cast<int>(v.size());
  for (int i = size; i >= 1; --i) {
    for (int j = 1; j <= size; ++j) {
      double x = v[i - 1][j - 1];
      NumValue value = asIntegers ? NumValue::int32(static_cast<std::int32_t>(x))
                                  : NumValue::dbl(x, kValueWidth, kValueDecimals);
      rows.push_back({i, j, static_cast<std::uint32_t>((i - 1) * size + j), value});
    }
  }
  return rows;
}

// What a revision writes on its record.
struct Marks {
  std::uint32_t record;
  double firstLeg;
  double secondLeg;
  std::int32_t via;
};

std::vector<Marks> revise(const Matrix& v, bool asIntegers = false) {
  std::vector<TransitionRow> rows = rowsInIndexOrder(v, asIntegers);
  std::vector<Marks> marks;
  for (const Revision& r : findRevisions(rows)) {
    marks.push_back({rows[r.transition].record, rows[r.firstLeg].value.asDouble(),
                     rows[r.secondLeg].value.asDouble(), rows[r.firstLeg].cited});
  }
  return marks;
}

const Matrix kWorkedExample = {{0, 1, 10}, {1, 0, 2}, {10, 2, 0}};

TEST(PathRevision, WorkedExampleRevisesOnlyThreeToOneViaTwo) {
  std::vector<Marks> revisions = revise(kWorkedExample);
  ASSERT_EQ(revisions.size(), 1u);
  EXPECT_EQ(revisions[0].record, 7u);
  EXPECT_EQ(revisions[0].firstLeg, 2.0);
  EXPECT_EQ(revisions[0].secondLeg, 1.0);
  EXPECT_EQ(revisions[0].via, 2);
}

TEST(PathRevision, GivingUpFindsNothing) {
  // A cancel while the rule runs: no revision at all, never a part of them,
  // for values of either kind.
  for (bool asIntegers : {false, true}) {
    std::vector<TransitionRow> rows = rowsInIndexOrder(kWorkedExample, asIntegers);
    int asked = 0;
    EXPECT_TRUE(findRevisions(rows, [&asked](std::size_t) { return ++asked < 3; }).empty()) << asIntegers;
    EXPECT_EQ(findRevisions(rows, [](std::size_t) { return true; }).size(), 1u) << asIntegers;
  }
}

TEST(PathRevision, NothingToReviseInSmallOrTiedNetworks) {
  const Matrix cases[] = {
      {{0}},                                  // one node
      {{0, 7}, {3, 0}},                       // two nodes, any values
      {{0, 1, 3}, {1, 0, 2}, {3, 2, 0}},      // 3 -> 1 via 2 ties: 2 + 1 = 3
  };
  for (const Matrix& v : cases) EXPECT_TRUE(revise(v).empty());
}

TEST(PathRevision, LargestQualifyingIntermediateWins) {
  // 1 -> 2 beaten via 3 (1 + 1) and via 5 (4 + 4); the sums differ, 5 wins.
  Matrix v(5, std::vector<double>(5, 100.0));
  for (int n = 0; n < 5; ++n) v[n][n] = 0;
  v[0][1] = 50;
  v[0][2] = 1;
  v[2][1] = 1;
  v[0][4] = 4;
  v[4][1] = 4;
  std::vector<Marks> revisions = revise(v);
  ASSERT_EQ(revisions.size(), 1u);
  EXPECT_EQ(revisions[0].record, 2u);
  EXPECT_EQ(revisions[0].via, 5);
  EXPECT_EQ(revisions[0].firstLeg, 4.0);
  EXPECT_EQ(revisions[0].secondLeg, 4.0);
}

TEST(PathRevision, NegativeSecondLegAtMinusOneNeverQualifies) {
  // 1 -> 1 via 2: 0 + (-1) < 0 holds, but the second leg is not above -1;
  // 2 -> 1 via 2 is no candidate (k = j + 1 onwards) so nothing else moves.
  Matrix v = {{0, 0}, {-1, 0}};
  EXPECT_TRUE(revise(v).empty());
  v[1][0] = -0.5;
  std::vector<Marks> revisions = revise(v);
  ASSERT_EQ(revisions.size(), 1u);
  EXPECT_EQ(revisions[0].record, 1u);
}

TEST(PathRevision, IntegerValuesFollowTheSameRule) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> value(-3, 20);
  // Sizes past 32 candidates reach the blocks of the Double search.
  for (int size : {1, 2, 3, 4, 5, 6, 7, 8, 9, 34, 40, 65, 70}) {
    Matrix v(size, std::vector<double>(size));
    for (auto& row : v)
      for (double& x : row) x = value(random);
    std::vector<Marks> byDoubles = revise(v);
    std::vector<Marks> byIntegers = revise(v, true);
    ASSERT_EQ(byDoubles.size(), byIntegers.size()) << "size " << size;
    for (std::size_t r = 0; r < byDoubles.size(); ++r) {
      EXPECT_EQ(byDoubles[r].record, byIntegers[r].record);
      EXPECT_EQ(byDoubles[r].via, byIntegers[r].via);
      EXPECT_EQ(byDoubles[r].firstLeg, byIntegers[r].firstLeg);
      EXPECT_EQ(byDoubles[r].secondLeg, byIntegers[r].secondLeg);
    }
  }
}

// The search on several threads gives the one-thread result, whatever the
// shape: one group, more groups than blocks, cited nodes out of order (the
// gathered second legs), transitions without a second leg.
TEST(PathRevision, EveryThreadCountGivesTheOneThreadResult) {
  struct Shape {
    const char* name;
    int nodes;
    bool shuffled;  // cited nodes of each group out of order
    bool holes;     // some transitions left out
  };
  const Shape shapes[] = {
      {"one node", 1, false, false},
      {"two nodes", 2, false, false},
      {"a table as built", 60, false, false},
      {"more groups than blocks", 300, false, false},
      {"cited nodes out of order", 40, true, false},
      {"missing transitions", 50, false, true},
  };
  std::mt19937 random(11);
  std::uniform_real_distribution<double> value(0.0, 100.0);
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    Matrix v(shape.nodes, std::vector<double>(shape.nodes));
    for (auto& row : v) {
      for (double& x : row) x = std::round(value(random) * 100) / 100;
    }
    std::vector<TransitionRow> rows = rowsInIndexOrder(v);
    if (shape.shuffled) {
      for (std::size_t g = 0; g < rows.size(); g += shape.nodes) {
        std::shuffle(rows.begin() + g, rows.begin() + g + shape.nodes, random);
      }
    }
    if (shape.holes) std::erase_if(rows, [&](const TransitionRow&) { return random() % 7 == 0; });
    const std::vector<Revision> one = findRevisions(rows);
    for (unsigned threads : {2u, 7u}) {
      WorkerPool pool(threads);
      std::size_t lastSearched = 0;
      const std::vector<Revision> many = findRevisions(
          rows,
          [&lastSearched](std::size_t searched) {
            EXPECT_GE(searched, lastSearched);
            lastSearched = searched;
            return true;
          },
          pool);
      ASSERT_EQ(many.size(), one.size()) << threads;
      for (std::size_t i = 0; i < one.size(); ++i) {
        EXPECT_EQ(many[i].transition, one[i].transition);
        EXPECT_EQ(many[i].firstLeg, one[i].firstLeg);
        EXPECT_EQ(many[i].secondLeg, one[i].secondLeg);
      }
      EXPECT_LE(lastSearched, rows.size());
      // Given up: nothing, and every thread stopped.
      EXPECT_TRUE(findRevisions(rows, [](std::size_t) { return false; }, pool).empty());
    }
  }
}

}  // namespace
}  // namespace zephranol
