// A hash set whose every add, test and remove takes its own mutex, for values that several
// threads consult (pending tokens polled by workers while the main thread retires them).
#pragma once

#include <mutex>
#include <unordered_set>

template <typename T>
class ThreadSafeSet
{
public:
    void Add(const T& value)
    {
        std::lock_guard lock(mMutex);
        mSet.insert(value);
    }

    // True when the value was present.
    bool Remove(const T& value)
    {
        std::lock_guard lock(mMutex);
        return mSet.erase(value) != 0;
    }

    bool Contains(const T& value) const
    {
        std::lock_guard lock(mMutex);
        return mSet.count(value) != 0;
    }

    size_t Count() const
    {
        std::lock_guard lock(mMutex);
        return mSet.size();
    }

private:
    mutable std::mutex mMutex;
    std::unordered_set<T> mSet;
};
