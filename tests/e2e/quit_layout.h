#pragma once
// The quit screen's texts at their rows and columns, with the build's
// telephone number (BRAINTEASERS_CATALOG_PHONE_NUMBER).

#include <array>
#include <string_view>

#include "menu_layout.h"

namespace layout {

inline constexpr std::string_view quitCall = "Call " BRAINTEASERS_CATALOG_PHONE_NUMBER " for a free catalog.";
inline constexpr std::array<PlacedText, 2> quitTexts{{
    {1, 1, "Distributed by Brackenford."},
    {2, 1, quitCall},
}};

}  // namespace layout
