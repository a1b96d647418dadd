#include "Defines/XSystemVersion.h"

void XSystemVersion::Get(int32_t* major, int32_t* minor, int32_t* patch)
{
    if (major)
        *major = kMajor;
    if (minor)
        *minor = kMinor;
    if (patch)
        *patch = kPatch;
}

int32_t XSystemVersion::Get()
{
    return kMajor * 10000 + kMinor * 100 + kPatch;
}
