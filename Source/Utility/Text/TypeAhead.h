// Typed-prefix matching: collects the characters typed in quick succession and picks the item
// those characters best point to. The items are opaque: the caller gives a function that answers
// each item's text (none: the item is never chosen). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

// The names of a fixed list of items in collation order, each collated once, so that every
// typed text is matched by one collation and a binary search rather than a comparison with each
// name. Items without a name are never chosen.
class TypeAheadNames
{
public:
    TypeAheadNames() = default;
    TypeAheadNames(size_t count, const std::function<std::optional<QString>(size_t)>& textOf);

    size_t count() const { return mCount; }

private:
    friend class TypeAhead;
    struct Entry
    {
        QByteArray key;
        size_t index;
        QString text;
    };
    size_t mCount = 0;
    // In collation order, equal names by index.
    std::vector<Entry> mSorted;
};

class TypeAhead
{
public:
    TypeAhead() = default;

    bool spaceMagic() const { return mSpaceMagic; }
    void setSpaceMagic(bool spaceMagic) { mSpaceMagic = spaceMagic; }
    // Cocoa modifier flags whose presence clears the typed text.
    uint64_t clearModifiers() const { return mClearModifiers; }
    void setClearModifiers(uint64_t mask) { mClearModifiers = mask; }

    QString string() const { return mTypeAhead; }
    void clear() { mTypeAhead.clear(); }

    // Clears the typed text and answers true when any of `flags` is a clearing modifier.
    bool checkClearModifiers(uint64_t flags);
    // Updates the typed text with one key's character; answers whether the text is not empty.
    bool addCharacterIgnoringModifiers(char16_t character);

    // The index of the item the typed text points to; none for an empty list or when no item
    // has a text.
    std::optional<size_t> bestMatchIndex(size_t count,
                                         const std::function<std::optional<QString>(size_t)>& textOf) const;

    // The same choice over names collated beforehand.
    std::optional<size_t> bestMatchIndex(const TypeAheadNames& names) const;

    template <typename T>
    std::optional<T> bestMatch(const std::vector<T>& items,
                               const std::function<std::optional<QString>(const T&)>& textOf) const
    {
        const auto index = bestMatchIndex(items.size(), [&](size_t i) { return textOf(items[i]); });
        if (!index)
            return std::nullopt;
        return items[*index];
    }

    // The expression a typed text with spaces becomes under space magic, or none.
    static std::optional<QString> SpaceMagicPattern(const QString& typed);

private:
    bool mSpaceMagic = true;
    uint64_t mClearModifiers = 0x100000 | 0x40000;
    QString mTypeAhead;
    double mLastTypeAheadTime = 0;
};
