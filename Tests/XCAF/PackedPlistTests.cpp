#include <limits>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QStringList>

#include "XCAF/XPackedPlist.h"
#include "XCAF/XPropertyList.h"

namespace
{

QVariantMap Sample()
{
    const QString surrogate = QString(QChar(0xD800)) + QStringLiteral("x"); // unpaired: not valid UTF-8
    return QVariantMap{
        {QStringLiteral("False"), false},
        {QStringLiteral("True"), true},
        {QStringLiteral("Min"), std::numeric_limits<qint64>::min()},
        {QStringLiteral("Max"), std::numeric_limits<qint64>::max()},
        {QStringLiteral("Minus"), qint64(-1)},
        {QStringLiteral("Real"), -0.0},
        {QStringLiteral("NaN"), std::numeric_limits<double>::quiet_NaN()},
        {QStringLiteral("Date"), QDateTime::fromMSecsSinceEpoch(-62135596800001LL, Qt::UTC)},
        {QStringLiteral("Data"), QByteArray("\0\xff", 2)},
        {QStringLiteral("Empty"), QString()},
        {QStringLiteral("Latin"), QStringLiteral("caf\u00e9")},
        {QStringLiteral("Latin long"),
         QStringLiteral("caf\u00e9 au lait, cr\u00e8me br\u00fbl\u00e9e \u00ff")},
        {QStringLiteral("Wide late"), QStringLiteral("abcdefghij\u0100")},
        {QStringLiteral("Wide inside"), QStringLiteral("abcdef\u0100hijklmn")},
        {QStringLiteral("Wide"), QStringLiteral("\u65e5\u672c ") + surrogate},
        {QStringLiteral("UID"), QVariant::fromValue(PlistUID{std::numeric_limits<uint64_t>::max()})},
        {QStringLiteral("List"), QVariantList{QVariantMap(), QVariantList(), QStringLiteral("a")}},
        {surrogate, QVariantMap{{QStringLiteral("Inner"), qint64(7)}}},
    };
}

// Packing is exact: the same types and values, hence the same written bytes.
TEST(PackedPlist, RoundTripsEveryKindExactly)
{
    const QVariantMap sample = Sample();
    const std::optional<XPackedPlist> packed = XPackedPlist::Pack(sample);
    ASSERT_TRUE(packed);
    const QVariantMap back = packed->ToMap();
    ASSERT_EQ(back.keys(), sample.keys());
    for (auto it = sample.constBegin(); it != sample.constEnd(); ++it)
    {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_EQ(back.value(it.key()).typeId(), it.value().typeId());
        if (it.key() == QStringLiteral("NaN"))
            continue;
        EXPECT_TRUE(PlistEqual(back.value(it.key()), it.value()));
        // Each key alone, found past the others without unpacking them.
        EXPECT_TRUE(PlistEqual(packed->Value(it.key()), it.value()));
    }
    EXPECT_EQ(*PlistToData(back), *PlistToData(sample));
    EXPECT_FALSE(packed->Value(QStringLiteral("Missing")).isValid());

    QStringList seen;
    packed->ForEach([&](const QString& key, const QVariant&) { seen.append(key); });
    EXPECT_EQ(seen, sample.keys());

    QVariantMap comparable = sample; // NaN equals nothing, itself included
    comparable.remove(QStringLiteral("NaN"));
    EXPECT_TRUE(PlistEqual(XPackedPlist::Pack(QVariant(comparable))->Unpack(), QVariant(comparable)));
}

// Packing without some keys gives what packing the filtered dictionary gives.
TEST(PackedPlist, PacksWithoutTheOmittedKeys)
{
    const QVariantMap sample = Sample();
    const auto kept = [](const QString& key)
    { return key.startsWith(QLatin1Char('L')) || key == QStringLiteral("UID"); };
    QVariantMap filtered;
    XPackedPlist::KeySet omitted{QStringLiteral("Not in the sample")};
    for (auto it = sample.constBegin(); it != sample.constEnd(); ++it)
        if (kept(it.key()))
            filtered.insert(it.key(), it.value());
        else
            // A copy with a buffer of its own, as a parsed file's keys have.
            omitted.Insert(QString(it.key().constData(), it.key().size()));
    const std::optional<XPackedPlist> packed = XPackedPlist::Pack(sample, omitted);
    ASSERT_TRUE(packed);
    EXPECT_TRUE(PlistEqual(QVariant(packed->ToMap()), QVariant(filtered)));
    EXPECT_FALSE(packed->Value(QStringLiteral("True")).isValid());
    for (auto it = sample.constBegin(); it != sample.constEnd(); ++it)
        EXPECT_EQ(omitted.Contains(it.key()), !kept(it.key())) << it.key().toStdString();
}

// Keys are recognised by their buffers while packing, and a freed key's buffer is soon another
// key's: each packed key must still be its own text.
TEST(PackedPlist, KeysInFreshBuffersKeepTheirTexts)
{
    for (int i = 0; i < 3000; ++i)
    {
        const QString key = QString::number(i % 700) + QStringLiteral(" key");
        const std::optional<XPackedPlist> packed = XPackedPlist::Pack(QVariantMap{{key, qint64(i)}});
        ASSERT_TRUE(packed);
        const QVariantMap back = packed->ToMap();
        ASSERT_EQ(back.firstKey(), key);
        ASSERT_TRUE(PlistEqual(back.first(), qint64(i)));
    }
}

// What a file cannot hold is refused, so that the caller keeps it as it is.
TEST(PackedPlist, RefusesValuesOutsideTheFamily)
{
    const QVariant refused[] = {
        QVariant(int(1)),
        QVariant(QStringList{QStringLiteral("a")}),
        QVariant::fromValue(nullptr),
        QVariant(QDateTime::fromMSecsSinceEpoch(0, Qt::LocalTime)),
        QVariant(),
    };
    for (const QVariant& value : refused)
    {
        SCOPED_TRACE(value.typeName() ? value.typeName() : "invalid");
        EXPECT_FALSE(XPackedPlist::Pack(value));
        EXPECT_FALSE(XPackedPlist::Pack(QVariantMap{{QStringLiteral("k"), QVariantList{value}}}));
    }
    EXPECT_TRUE(XPackedPlist().IsNull());
    EXPECT_TRUE(XPackedPlist().ToMap().isEmpty());
}

// Beyond the shared table's room, keys are stored in place and still read back.
TEST(PackedPlist, KeysBeyondTheSharedTable)
{
    QVariantMap many;
    for (int i = 0; i < 5000; ++i)
        many.insert(QStringLiteral("Key %1").arg(i), qint64(i));
    const std::optional<XPackedPlist> packed = XPackedPlist::Pack(many);
    ASSERT_TRUE(packed);
    EXPECT_TRUE(PlistEqual(QVariant(packed->ToMap()), QVariant(many)));
    EXPECT_TRUE(PlistEqual(packed->Value(QStringLiteral("Key 4999")), qint64(4999)));

    // Omitted keys match whether the table took them or not.
    const XPackedPlist::KeySet omitted{QStringLiteral("Key 0"), QStringLiteral("Key 4999")};
    const QVariantMap filtered = XPackedPlist::Pack(many, omitted)->ToMap();
    EXPECT_EQ(filtered.size(), many.size() - 2);
    EXPECT_FALSE(filtered.contains(QStringLiteral("Key 0")));
    EXPECT_FALSE(filtered.contains(QStringLiteral("Key 4999")));
    EXPECT_TRUE(filtered.contains(QStringLiteral("Key 4998")));
}

} // namespace
