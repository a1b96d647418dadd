// The operating-system version that version gates compare with. This platform counts as new
// enough for every gate, so the version reported is one above any threshold in use.
#pragma once

#include <cstdint>

class XSystemVersion
{
public:
    static constexpr int32_t kMajor = 99;
    static constexpr int32_t kMinor = 0;
    static constexpr int32_t kPatch = 0;

    static void Get(int32_t* major, int32_t* minor, int32_t* patch);
    // major × 10000 + minor × 100 + patch.
    static int32_t Get();
};
