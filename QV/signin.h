#pragma once
// The sign-in screen, the launcher's first screen (LogoDriver, qmxhooks.h).
#include <cstdint>

constexpr int16_t kSigninBackground = 30200;
constexpr const char* kSigninResources = "qvsignin";
