// Portable headers leave the Win32 API out of the files that include them,
// also in the Windows tree; this file includes them before anything else.
#include "framework/platform/multi_screen_handler.h"

namespace {
#if defined(_WINDOWS_) || defined(_WINDEF_)
constexpr bool kWin32ApiIncluded = true;
#else
constexpr bool kWin32ApiIncluded = false;
#endif
}  // namespace

#include <gtest/gtest.h>

TEST(PortableHeaders, BringNoWin32Api) { EXPECT_FALSE(kWin32ApiIncluded); }
