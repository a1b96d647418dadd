// A property-list value packed into one byte buffer, for model objects that keep keys they do
// not own (stand-in actions and triggers) so that a macro file round-trips unchanged. As a
// variant tree, a large file's kept dictionaries cost some 100 bytes per entry (a map node, a
// key and a variant each) against a few bytes packed; they are read only when the object is
// saved, copied or asked for one key, so unpacking then is cheap enough.
//
// Packing is exact: unpacking gives values of the same types that compare equal under
// PlistEqual and write the same bytes. Only what a property-list file can hold packs (texts,
// qint64, doubles, booleans, UTC dates, data, UIDs, and arrays and dictionaries of them);
// anything else refuses, and the caller keeps the value as it is. Dictionary keys go through
// a small process-wide table (a file's keys are a few dozen names repeated everywhere); the
// table stops growing at a fixed size, after which further keys are stored in place.
//
// Immutable and implicitly shared: copying is a reference count; any thread may read.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <QVariantMap>

class XPackedPlist
{
public:
    // Keys to leave out of a packed dictionary. Matched through the shared key table, so that
    // filtering a dictionary costs no text comparisons: a large file's objects are filtered by
    // the same few names hundreds of thousands of times.
    class KeySet
    {
    public:
        KeySet() = default;
        KeySet(std::initializer_list<QString> keys);
        void Insert(const QString& key);
        bool Contains(const QString& key) const;

    private:
        friend class XPackedPlist;
        bool ContainsID(std::optional<uint32_t> id, const QString& key) const;

        std::vector<uint64_t> mIDs;   // a bit per slot of the shared table
        std::vector<QString> mOthers; // keys the full table could not take
    };

    // Holds no value: unpacks to an invalid QVariant (an empty dictionary for ToMap).
    XPackedPlist() = default;

    // Nullopt when the value holds anything a property-list file cannot.
    static std::optional<XPackedPlist> Pack(const QVariant& value);
    // Without the entries whose key is in `omitted` (saves building a filtered copy first).
    static std::optional<XPackedPlist> Pack(const QVariantMap& dictionary, const KeySet& omitted = KeySet());

    bool IsNull() const { return mBytes.isEmpty(); }
    QVariant Unpack() const;
    // The packed dictionary; empty for anything else.
    QVariantMap ToMap() const;
    // One key of a packed dictionary, without unpacking the rest; invalid when missing.
    QVariant Value(QStringView key) const;
    // Every entry of a packed dictionary, in key order.
    void ForEach(const std::function<void(const QString& key, const QVariant& value)>& block) const;

    // What the packed form occupies (for measurements).
    qsizetype ByteSize() const { return mBytes.size(); }

private:
    explicit XPackedPlist(QByteArray bytes) : mBytes(std::move(bytes)) {}

    QByteArray mBytes;
};
