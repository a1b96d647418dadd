// An ordered set of serial numbers. Trigger managers keep the serial numbers of their registered
// triggers rather than pointers, and look each one up when they fire, so that a trigger removed
// in the meantime is simply not found; ascending order is creation order.
#pragma once

#include <set>
#include <vector>

template <typename Key> class XSerialSet
{
public:
    // Returns whether `key` was not there yet.
    bool Insert(Key key) { return mSet.insert(key).second; }
    // Returns whether `key` was there.
    bool Remove(Key key) { return mSet.erase(key) != 0; }
    bool Contains(Key key) const { return mSet.count(key) != 0; }
    void RemoveAll() { mSet.clear(); }

    size_t Count() const { return mSet.size(); }
    bool IsEmpty() const { return mSet.empty(); }

    // A copy in ascending order: a caller that fires triggers may change the set meanwhile.
    std::vector<Key> GetValues() const { return std::vector<Key>(mSet.begin(), mSet.end()); }

    auto begin() const { return mSet.begin(); }
    auto end() const { return mSet.end(); }

private:
    std::set<Key> mSet;
};
