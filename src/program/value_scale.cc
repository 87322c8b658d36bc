// Classes of arc values from their quantiles.
#include "program/value_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zephranol {

namespace {

constexpr int kSignificant = 3;
// Light blue to dark blue, the widths growing with them; red is the
// revised arcs' own.
constexpr const char* kColours[kValueClasses] = {"#9ecae1", "#6baed6", "#3a87c4", "#1c5ea8",
                                                 "#08306b"};
constexpr double kWidths[kValueClasses] = {1.0, 1.5, 2.0, 2.6, 3.2};

int decimalsFor(double value) {
  if (value == 0) return 0;
  const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
  return std::max(0, kSignificant - 1 - magnitude);
}

}  // namespace

double roundedBound(double value) {
  if (value == 0 || !std::isfinite(value)) return value;
  const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
  const double unit = std::pow(10.0, magnitude - (kSignificant - 1));
  return std::round(value / unit) * unit;
}

std::string boundText(double value) {
  const double rounded = roundedBound(value);
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimalsFor(rounded), rounded);
  return text;
}

ValueScale valueScaleOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::vector<double> bounds;
  if (!values.empty()) {
    for (std::size_t k = 1; k < kValueClasses; ++k) {
      const double b = roundedBound(values[k * values.size() / kValueClasses]);
      // A bound at or below the smallest value or repeated makes an empty class.
      if (b > values.front() && (bounds.empty() || b > bounds.back())) bounds.push_back(b);
    }
  }
  ValueScale scale;
  const std::size_t count = bounds.size() + 1;
  for (std::size_t i = 0; i < count; ++i) {
    // Spread the classes over the palette, so that two classes are light and dark.
    const std::size_t shade = count == 1 ? kValueClasses / 2 : i * (kValueClasses - 1) / (count - 1);
    ValueClass c{i == 0 ? std::nullopt : std::optional<double>(bounds[i - 1]),
                 i + 1 == count ? std::nullopt : std::optional<double>(bounds[i]),
                 kColours[shade], kWidths[shade], ""};
    if (c.from && c.to) {
      c.text = boundText(*c.from) + " to " + boundText(*c.to);
    } else if (c.to) {
      c.text = "below " + boundText(*c.to);
    } else if (c.from) {
      c.text = boundText(*c.from) + " and above";
    } else {
      c.text = values.empty() ? "no values"
               : values.front() == values.back()
                   ? boundText(values.front())
                   : boundText(values.front()) + " to " + boundText(values.back());
    }
    scale.classes.push_back(std::move(c));
  }
  return scale;
}

std::size_t valueClassOf(const ValueScale& scale, double value) {
  std::size_t i = 0;
  while (i + 1 < scale.classes.size() && value >= *scale.classes[i + 1].from) ++i;
  return i;
}

}  // namespace zephranol
