// The fixed texts of the run: the banner shown at start, the notice of the
// files the run writes, and the four prompts (35 characters each, the answer
// echoed right after the padding).
#pragma once

#include <array>
#include <string_view>

namespace zephranol {

inline constexpr std::size_t kBannerLines = 25;
inline constexpr std::size_t kNoticeLines = 15;

extern const std::array<std::string_view, kBannerLines> kBannerText;
extern const std::array<std::string_view, kNoticeLines> kNoticeText;

inline constexpr std::string_view kMatricesPrompt = " number of matrices ?              ";
inline constexpr std::string_view kRowsPrompt = " number of rows ?                  ";
inline constexpr std::string_view kColumnsPrompt = " number of columns ?               ";
inline constexpr std::string_view kDirectionPrompt = " (C)odification or (D)iffusion?    ";

}  // namespace zephranol
