// The scale on which the historiograph shows the values of its arcs: a few
// classes of value, each with its colour and width, from the smallest
// values (light and thin) to the largest (dark and wide). The bounds are
// the quantiles of the drawn values, rounded to three significant digits,
// so that each class holds about as many arcs; an arc is in the class
// whose bounds hold its value (lower bound included). Pure.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zephranol {

struct ValueClass {
  std::optional<double> from;  // lower bound, included; none for the first class
  std::optional<double> to;    // upper bound, excluded; none for the last class
  std::string colour;          // "#rrggbb"
  double width;                // points
  std::string text;            // the legend's words: "120 to 250", "below 120", "400 and above"
};

struct ValueScale {
  std::vector<ValueClass> classes;  // ascending; at least one
};

inline constexpr std::size_t kValueClasses = 5;
// An arc whose value is not a number (the run wrote asterisks).
inline constexpr char kNoValueColour[] = "#9a9a9a";

ValueScale valueScaleOf(std::vector<double> values);

// The class of a value: an index into scale.classes.
std::size_t valueClassOf(const ValueScale& scale, double value);

// A bound as the legend writes it: three significant digits, no exponent
// ("438.9" is written "439", "0.01234" "0.0123").
std::string boundText(double value);

// The value rounded as boundText writes it.
double roundedBound(double value);

}  // namespace zephranol
