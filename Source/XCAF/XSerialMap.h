// An ordered map from serial number to object pointer. Serial numbers come from a process-wide
// counter, so ascending key order is creation order (file order for a loaded file).
// When it owns its values, removing an entry or clearing the map deletes the value.
#pragma once

#include <functional>
#include <map>
#include <utility>
#include <vector>

template <typename Key, typename Value>
class XSerialMap
{
public:
    explicit XSerialMap(bool ownsValues = false) : mOwnsValues(ownsValues) {}
    XSerialMap(const XSerialMap&) = delete;
    XSerialMap& operator=(const XSerialMap&) = delete;
    virtual ~XSerialMap() { RemoveAllValues(); }

    // An existing key keeps its value; returns whether `value` was inserted.
    bool Insert(Key key, Value* value) { return mMap.emplace(key, value).second; }

    Value* Find(Key key) const
    {
        auto it = mMap.find(key);
        return it == mMap.end() ? nullptr : it->second;
    }

    void RemoveValue(Key key)
    {
        auto it = mMap.find(key);
        if (it == mMap.end())
            return;
        Value* value = it->second;
        mMap.erase(it);
        if (mOwnsValues)
            delete value;
    }

    void RemoveAllValues()
    {
        if (mOwnsValues)
        {
            // Detach first: a value's destructor may look at the map.
            const std::map<Key, Value*> values = std::exchange(mMap, {});
            for (const auto& [key, value] : values)
                delete value;
        }
        else
        {
            mMap.clear();
        }
    }

    void GetValues(std::vector<Value*>& values) const
    {
        values.reserve(values.size() + mMap.size());
        for (const auto& [key, value] : mMap)
            values.push_back(value);
    }

    void ApplyFunction(void (*function)(Key, Value*, void*), void* context) const
    {
        for (const auto& [key, value] : mMap)
            function(key, value, context);
    }

    template <typename Block>
    void ApplyBlock(Block&& block) const
    {
        for (const auto& [key, value] : mMap)
            block(key, value);
    }

    size_t Count() const { return mMap.size(); }
    bool IsEmpty() const { return mMap.empty(); }

private:
    std::map<Key, Value*> mMap;
    bool mOwnsValues;
};
