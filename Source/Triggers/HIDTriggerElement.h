// One input element of a device (a key, button or switch) together with the value bit that counts
// as down, or one Stream Deck key. It keys the device-key manager's maps, so its order must be
// total and its equality must ignore the product ID of Stream Deck keys, whose saved form loses it.
#pragma once

#include <cstdint>
#include <tuple>

struct HIDTriggerElement
{
    bool streamDeck = false;
    uint32_t vid = 0;
    uint32_t pid = 0x7FFFFFFF;
    uint32_t dpage = 0;
    uint32_t dusage = 0;
    uint32_t epage = 0;
    uint32_t eusage = 0; // the row of a Stream Deck key
    uint32_t cookie = 0; // the column of a Stream Deck key
    uint32_t value = 0;

    // Nothing chosen: the default element.
    bool IsNone() const { return !streamDeck && vid == 0 && pid == 0x7FFFFFFF; }

    bool operator<(const HIDTriggerElement& o) const
    {
        if (streamDeck != o.streamDeck)
            return !streamDeck;
        if (!streamDeck)
        {
            const auto a = std::tie(vid, pid, dpage, dusage, epage);
            const auto b = std::tie(o.vid, o.pid, o.dpage, o.dusage, o.epage);
            if (a != b)
                return a < b;
        }
        return std::tie(eusage, cookie, value) < std::tie(o.eusage, o.cookie, o.value);
    }
    bool operator==(const HIDTriggerElement& o) const
    {
        return streamDeck == o.streamDeck && vid == o.vid && dpage == o.dpage && dusage == o.dusage &&
               epage == o.epage && eusage == o.eusage && cookie == o.cookie && value == o.value &&
               (streamDeck || pid == o.pid);
    }
    bool operator!=(const HIDTriggerElement& o) const { return !(*this == o); }

    HIDTriggerElement WithValue(uint32_t v) const
    {
        HIDTriggerElement e = *this;
        e.value = v;
        return e;
    }
};
