// The order the triggers' Compare gives two values of one setting: -1, 0 or 1.
#pragma once

template <typename T> long TriggerOrder(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}
