// The scale of the arcs' values: bounds at rounded quantiles, every value in
// the class whose legend text holds it, the bounds written as the legend
// shows them.
#include "program/value_scale.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zephranol {
namespace {

TEST(ValueScale, BoundTexts) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{438.90242476, "439"}, {0.012345, "0.0123"}, {12.345, "12.3"}, {0, "0"},
               {1234567, "1230000"}, {99.96, "100"}};
  for (const auto& c : cases) EXPECT_EQ(boundText(c.value), c.text) << c.value;
}

TEST(ValueScale, EveryValueInTheClassItsLegendNames) {
  std::vector<double> values;
  for (int i = 0; i < 200; ++i) values.push_back((i * 37 % 101) * 7.3 + 0.5);
  const ValueScale scale = valueScaleOf(values);
  ASSERT_EQ(scale.classes.size(), kValueClasses);
  std::vector<int> counts(scale.classes.size());
  for (double v : values) {
    const std::size_t k = valueClassOf(scale, v);
    ++counts[k];
    const ValueClass& c = scale.classes[k];
    // The legend's own numbers hold the value.
    if (c.from) {
      EXPECT_GE(v, std::strtod(boundText(*c.from).c_str(), nullptr));
    }
    if (c.to) {
      EXPECT_LT(v, std::strtod(boundText(*c.to).c_str(), nullptr));
    }
  }
  for (int n : counts) EXPECT_GT(n, 20);  // about a fifth each
  EXPECT_EQ(scale.classes.front().text.rfind("below ", 0), 0u);
  EXPECT_NE(scale.classes.back().text.find("and above"), std::string::npos);
}

TEST(ValueScale, FewDistinctValues) {
  EXPECT_EQ(valueScaleOf({}).classes.size(), 1u);
  const ValueScale one = valueScaleOf({5, 5, 5});
  ASSERT_EQ(one.classes.size(), 1u);
  EXPECT_EQ(one.classes[0].text, "5.00");
  const ValueScale two = valueScaleOf({1, 1, 1, 9, 9});
  ASSERT_EQ(two.classes.size(), 2u);
  EXPECT_EQ(valueClassOf(two, 1), 0u);
  EXPECT_EQ(valueClassOf(two, 9), 1u);
  EXPECT_NE(two.classes[0].colour, two.classes[1].colour);
}

}  // namespace
}  // namespace zephranol
