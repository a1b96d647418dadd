// The localised texts of keys made of a prefix, a stored name of an enumeration and a suffix
// ("aInsertText_" + "ByPasting"), looked up once for every name of the list. Descriptions ask
// for such texts for every action a search describes, and building the key and looking it up
// each time costs more than the rest of many descriptions. The localisation tables never change
// once loaded, so the texts stay good for the life of the process; kept in a function-local
// static, they are made once even when queues describe too.
#pragma once

#include <cstddef>
#include <type_traits>
#include <vector>

#include <QString>

#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XPlistFields.h"

template <typename E> class LocalizedNames
{
public:
    LocalizedNames(const char* prefix, const PlistEnum<E>& names, const char* suffix) : mNames(names)
    {
        mTexts.reserve(names.Count());
        for (size_t i = 0; i < names.Count(); ++i)
            mTexts.push_back(qvr::localized(QLatin1StringView(prefix) + QLatin1StringView(names.NameAt(i)) +
                                            QLatin1StringView(suffix)));
    }

    // The text for `value`; nullptr for a value outside the list, whose key the caller makes.
    const QString* Find(E value) const
    {
        // Lists are usually in value order starting at 0.
        const auto index = static_cast<std::make_unsigned_t<std::underlying_type_t<E>>>(value);
        if (index < mNames.Count() && mNames.ValueAt(index) == value)
            return &mTexts[index];
        for (size_t i = 0; i < mNames.Count(); ++i)
            if (mNames.ValueAt(i) == value)
                return &mTexts[i];
        return nullptr;
    }

private:
    const PlistEnum<E>& mNames;
    std::vector<QString> mTexts;
};
