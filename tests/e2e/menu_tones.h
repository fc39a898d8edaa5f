#pragma once
// The tone of each menu choice as a listener measures it: the pitch of the
// timer divisor the tone channel programs, and the length of 9 clock ticks,
// 297 tone periods of 2,048 timer cycles. The terminal's tone tests and the
// page's share these.

#include <array>

namespace e2e {

inline constexpr double timerInputHz = 1'193'180;
inline constexpr double menuToneSeconds = 297 * 2'048 / timerInputHz;

struct MenuTone {
  const char* key;
  int divisor;  // 1,193,180 / 200, 400, 600 or 800 Hz
};

inline constexpr std::array<MenuTone, 4> menuTones{{{"1", 5965}, {"2", 2982}, {"3", 1988}, {"4", 1491}}};

inline constexpr double pitchOfDivisor(int divisor) { return timerInputHz / divisor; }

}  // namespace e2e
