// A multiset of values that answers its smallest and largest member, or a default for each
// when it is empty. Trigger managers keep the ranges of their registered triggers in these.
#pragma once

#include <set>

#include "XCAF/XErrorHandler.h"

template <typename T = int>
class MinMaxMultiset
{
public:
    MinMaxMultiset(T emptyMin, T emptyMax) : mEmptyMin(emptyMin), mEmptyMax(emptyMax) {}

    void Add(T value) { mValues.insert(value); }
    // Removes one occurrence.
    void Remove(T value)
    {
        const auto it = mValues.find(value);
        if (it == mValues.end())
        {
            QVAssert(false);
            return;
        }
        mValues.erase(it);
    }
    bool HasValue() const { return !mValues.empty(); }
    T MinValue() const { return mValues.empty() ? mEmptyMin : *mValues.begin(); }
    T MaxValue() const { return mValues.empty() ? mEmptyMax : *mValues.rbegin(); }

private:
    std::multiset<T> mValues;
    T mEmptyMin;
    T mEmptyMax;
};
