#include <cstring>
#include <limits>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <unistd.h>
#include <QPoint>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "Support/TestSupport.h"
#include "XCAF/XPropertyList.h"
#include "XCAF/XRegularFile.h"

namespace
{

QDateTime UTCInPropertyList(qint64 msecsSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::UTC);
}

// Whole seconds only: the XML form has no fraction of a second.
QVariantMap SampleValue()
{
    QVariantMap inner{
        {QStringLiteral("minusOne"), QVariant(qint64(-1))},
        {QStringLiteral("max32"), QVariant(qint64(4294967295LL))},
        {QStringLiteral("max32plus1"), QVariant(qint64(4294967296LL))},
        {QStringLiteral("int64max"), QVariant(std::numeric_limits<qint64>::max())},
        {QStringLiteral("int64min"), QVariant(std::numeric_limits<qint64>::min())},
        {QStringLiteral("zero"), QVariant(qint64(0))},
        {QStringLiteral("yes"), QVariant(true)},
        {QStringLiteral("no"), QVariant(false)},
        {QStringLiteral("half"), QVariant(0.5)},
        {QStringLiteral("tiny"), QVariant(-1.25e-300)},
        {QStringLiteral("date"), UTCInPropertyList(1700000000000LL)},
        {QStringLiteral("olddate"), UTCInPropertyList(-500000000000LL)},
        {QStringLiteral("data"), QByteArray("\x00\x01\xff<&>", 6)},
        {QStringLiteral("emptyData"), QByteArray()},
        {QStringLiteral("text"), QStringLiteral("Grüße <&> \"quoted\" 😀")},
        {QStringLiteral("emptyText"), QString()},
        {QStringLiteral("uid"), QVariant::fromValue(PlistUID{42})},
    };
    return QVariantMap{
        {QStringLiteral("inner"), inner},
        {QStringLiteral("list"), QVariantList{QVariant(qint64(1)), QVariant(true), QStringLiteral("x"),
                                              QVariantList{}, QVariantMap{}, inner}},
        {QStringLiteral("Key with spaces / ünicode"), QStringLiteral("v")},
    };
}

} // namespace

TEST(PropertyList, RoundTripsThroughBothFormats)
{
    const QVariant original = SampleValue();
    for (PlistFormat first : {PlistFormat::Binary, PlistFormat::XML})
    {
        for (PlistFormat second : {PlistFormat::Binary, PlistFormat::XML})
        {
            const auto bytes1 = PlistToData(original, first);
            ASSERT_TRUE(bytes1) << bytes1.error().toStdString();
            const auto value1 = PlistFromData(*bytes1);
            ASSERT_TRUE(value1) << value1.error().toStdString();
            const auto bytes2 = PlistToData(*value1, second);
            ASSERT_TRUE(bytes2) << bytes2.error().toStdString();
            const auto value2 = PlistFromData(*bytes2);
            ASSERT_TRUE(value2) << value2.error().toStdString();
            EXPECT_TRUE(PlistEqual(original, *value2))
                << int(first) << "->" << int(second) << "\n"
                << PlistToData(*value2, PlistFormat::XML)->toStdString();

            // Exact kinds survive: integers stay integers, booleans stay booleans.
            const QVariantMap inner = PlistDictionary(PlistDictionary(*value2)->value("inner")).value();
            EXPECT_EQ(PlistInteger(inner["minusOne"]), -1);
            EXPECT_EQ(PlistInteger(inner["max32"]), 4294967295LL);
            EXPECT_EQ(PlistInteger(inner["max32plus1"]), 4294967296LL);
            EXPECT_EQ(PlistInteger(inner["int64min"]), std::numeric_limits<qint64>::min());
            EXPECT_EQ(PlistBool(inner["yes"]), true);
            EXPECT_FALSE(PlistInteger(inner["yes"]));
            EXPECT_FALSE(PlistBool(inner["zero"]));
            EXPECT_EQ(PlistReal(inner["half"]), 0.5);
            EXPECT_FALSE(PlistInteger(inner["half"]));
            EXPECT_EQ(PlistDate(inner["olddate"]), UTCInPropertyList(-500000000000LL));
            EXPECT_EQ(inner["uid"].value<PlistUID>().value, 42u);
            EXPECT_TRUE(PlistIsUID(inner["uid"]));
        }
    }
}

TEST(PropertyList, DictionariesOfOneShapeAndTheirVariantsKeepTheirKeys)
{
    // Keys that repeat from one dictionary to the next, then differ: a longer key sharing a
    // prefix, a key left out, one added, one too long to share, one beyond ASCII.
    const QString longKey = QString(70, u'k');
    const QVariantList rows = {
        QVariantMap{{"A", 1}, {"B", 2}, {"C", 3}},
        QVariantMap{{"A", 1}, {"B", 2}, {"C", 3}},
        QVariantMap{{"A", 1}, {"BB", 2}, {"C", 3}},
        QVariantMap{{"A", 1}, {"C", 3}},
        QVariantMap{{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}},
        QVariantMap{{"A", 1}, {longKey, 2}, {"C", 3}},
        QVariantMap{{"A", 1}, {longKey, 2}, {"C", 3}},
        QVariantMap{{QStringLiteral("Ä"), 1}, {"B", QVariantMap{{"A", "B"}}}},
        QVariantMap{{"A", 1}, {"B", 2}, {"C", 3}},
    };
    for (PlistFormat format : {PlistFormat::Binary, PlistFormat::XML})
    {
        const auto value = PlistFromData(*PlistToData(rows, format));
        ASSERT_TRUE(value);
        EXPECT_TRUE(PlistEqual(*value, rows)) << PlistToData(*value, PlistFormat::XML)->toStdString();
    }
    // Keys out of order are sorted in.
    const auto unordered = PlistFromData("<plist><dict><key>C</key><integer>1</integer><key>A</key><integer>2</integer>"
                                         "<key>B</key><integer>3</integer></dict></plist>");
    ASSERT_TRUE(unordered);
    EXPECT_TRUE(PlistEqual(*unordered, QVariantMap{{"A", 2}, {"B", 3}, {"C", 1}}))
        << PlistToData(*unordered, PlistFormat::XML)->toStdString();
}

TEST(PropertyList, XMLNamesIntegersBySign)
{
    const auto xml = PlistToData(QVariantList{QVariant(qint64(-1)), QVariant(qint64(4294967296LL))}, PlistFormat::XML);
    ASSERT_TRUE(xml);
    EXPECT_TRUE(xml->contains("<integer>-1</integer>"));
    EXPECT_TRUE(xml->contains("<integer>4294967296</integer>"));
    EXPECT_TRUE(xml->contains("<true/>") == false);

    // A large unsigned integer written by another program reads as the same 64 bits.
    const QByteArray foreign = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>"
                               "<integer>18446744073709551615</integer><integer>-5</integer><real>2</real>"
                               "</array></plist>";
    const auto value = PlistFromData(foreign);
    ASSERT_TRUE(value);
    const QVariantList list = *PlistArray(*value);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(PlistInteger(list[0]), -1);
    EXPECT_EQ(PlistInteger(list[1]), -5);
    EXPECT_TRUE(PlistIsReal(list[2]));
    EXPECT_TRUE(PlistEqual(list[2], QVariant(2)));
}

TEST(PropertyList, DatesKeepMillisecondsInBinary)
{
    // Around the reference date a split into seconds and a fraction is easy to get wrong for
    // negative values; far dates keep their value.
    const qint64 reference = 978307200000LL;
    struct Case
    {
        qint64 written;
        qint64 expected;
    } cases[] = {
        {reference, reference},
        {reference + 1, reference + 1},
        {reference - 1, reference - 1},
        {reference - 500, reference - 500},
        {reference - 999, reference - 999},
        {reference - 1250, reference - 1250},
        {reference + 123456789, reference + 123456789},
        {reference - 123456789, reference - 123456789},
        {1700000000123LL, 1700000000123LL},
        {reference + 5000000000000LL, reference + 5000000000000LL},
        {reference - 5000000000000LL, reference - 5000000000000LL},
    };
    for (const Case& c : cases)
    {
        const auto bytes = PlistToData(QVariantList{UTCInPropertyList(c.written)});
        ASSERT_TRUE(bytes);
        const auto value = PlistFromData(*bytes);
        ASSERT_TRUE(value);
        EXPECT_EQ(PlistDate(PlistArray(*value)->at(0))->toMSecsSinceEpoch(), c.expected) << c.written;
    }
}

TEST(PropertyList, EqualityIsStrictAboutKinds)
{
    const QVariant u32max = QVariant(4294967295u);
    struct Case
    {
        QVariant a, b;
        bool equal;
    } cases[] = {
        {true, 1, false},
        {false, 0, false},
        {true, 1.0, false},
        {QStringLiteral("1"), 1, false},
        {QStringLiteral("true"), true, false},
        {true, true, true},
        {1, qint64(1), true},
        {1, 1.0, true},
        {1, 1.5, false},
        {u32max, qint64(4294967295LL), true},
        {QVariant(qulonglong(18446744073709551615ULL)), qint64(-1), true},
        {qint64(9007199254740993LL), 9007199254740992.0, false},
        {1.5f, 1.5, true},
        {QVariant(), QVariant(), true},
        {PlistNullMarker(), PlistNullMarker(), true},
        {PlistNullMarker(), QVariant(), false},
        {QString(), QVariant(), false},
        {QByteArray("a"), QStringLiteral("a"), false},
        {QStringList{"a", "b"}, QVariantList{QStringLiteral("a"), QStringLiteral("b")}, true},
        {QVariantList{1, true}, QVariantList{1, 1}, false},
        {QVariantMap{{"a", 1}}, QVariantMap{{"a", 1.0}}, true},
        {QVariantMap{{"a", 1}}, QVariantMap{{"A", 1}}, false},
        {QVariantMap{{"a", QVariantList{true}}}, QVariantMap{{"a", QVariantList{1}}}, false},
        {QVariant::fromValue(PlistUID{3}), 3, false},
        {QVariant::fromValue(PlistUID{3}), QVariant::fromValue(PlistUID{3}), true},
        {UTCInPropertyList(1000), UTCInPropertyList(1000), true},
        {UTCInPropertyList(1000), UTCInPropertyList(1001), false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(PlistEqual(c.a, c.b), c.equal) << c.a.typeName() << " vs " << c.b.typeName();
        EXPECT_EQ(PlistEqual(c.b, c.a), c.equal) << c.b.typeName() << " vs " << c.a.typeName();
    }
}

TEST(PropertyList, TypeStrictReadsAndEmptiness)
{
    EXPECT_FALSE(PlistInteger(QVariant(true)));
    EXPECT_FALSE(PlistInteger(QVariant(QStringLiteral("3"))));
    EXPECT_FALSE(PlistBool(QVariant(1)));
    EXPECT_FALSE(PlistString(QVariant(1)));
    EXPECT_EQ(PlistReal(QVariant(3)), 3.0);
    EXPECT_FALSE(PlistReal(QVariant(true)));
    EXPECT_TRUE(PlistIsNumber(QVariant(true), true));
    EXPECT_FALSE(PlistIsNumber(QVariant(true)));
    EXPECT_TRUE(PlistIsNumber(QVariant(2.5)));

    struct Case
    {
        QVariant value;
        bool empty;
    } cases[] = {
        {QVariant(), true},          {PlistNullMarker(), true},         {QString(), true},
        {QStringLiteral(""), true},  {QByteArray(), true},              {QVariantList{}, true},
        {QVariantMap{}, true},       {QStringList{}, true},             {QStringLiteral(" "), false},
        {QVariant(0), false},        {QVariant(false), false},          {QVariantList{QVariant()}, false},
        {UTCInPropertyList(0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsEmpty(c.value), c.empty) << c.value.typeName();
}

TEST(PropertyList, WriterRefusesValuesOutsideTheFamily)
{
    struct Case
    {
        QVariant value;
        const char* fragment;
    } cases[] = {
        {PlistNullMarker(), "null marker"},
        {QVariant(), "missing value"},
        {QVariant(QPoint(1, 2)), "QPoint"},
        {QVariantMap{{"ok", 1}, {"bad", QVariantList{1, PlistNullMarker()}}}, "null marker"},
        {QString(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b")), "NUL"},
        {QVariantMap{{QString(QChar(u'\0')), 1}}, "NUL"},
        {QDateTime(), "invalid date"},
    };
    for (const Case& c : cases)
    {
        for (PlistFormat format : {PlistFormat::Binary, PlistFormat::XML})
        {
            const auto written = PlistToData(c.value, format);
            EXPECT_FALSE(written);
            EXPECT_TRUE(written.error().contains(QLatin1String(c.fragment))) << written.error().toStdString();
        }
    }
    // The writer's accepted number kinds.
    const auto bytes = PlistToData(QVariantList{QVariant(1), QVariant(2u), QVariant(qlonglong(3)),
                                                QVariant(qulonglong(4)), QVariant(1.5f), QVariant(2.5),
                                                QStringList{QStringLiteral("s")}});
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(PlistEqual(*PlistFromData(*bytes),
                           QVariantList{1, 2, 3, 4, 1.5, 2.5, QVariantList{QStringLiteral("s")}}));
}

TEST(PropertyList, MalformedOrTruncatedInputIsAnErrorNeverAPartialValue)
{
    const QVariant value = SampleValue();
    for (PlistFormat format : {PlistFormat::Binary, PlistFormat::XML})
    {
        const QByteArray whole = *PlistToData(value, format);
        // Every proper prefix of a binary list loses its trailer; XML loses its closing tags.
        const int step = format == PlistFormat::Binary ? 1 : 7;
        const qsizetype end = format == PlistFormat::Binary ? whole.size() : whole.lastIndexOf("</dict>");
        for (qsizetype length = 0; length < end; length += step)
        {
            const auto parsed = PlistFromData(whole.left(length));
            EXPECT_FALSE(parsed && PlistEqual(*parsed, value)) << length;
            if (!parsed)
            {
                EXPECT_FALSE(parsed.error().isEmpty());
            }
        }
        // Damaged bytes: any outcome but a crash, and a success is a whole value.
        std::mt19937 random(7);
        for (int round = 0; round < 3000; ++round)
        {
            QByteArray damaged = whole;
            const int changes = 1 + int(random() % 4);
            for (int i = 0; i < changes; ++i)
                damaged[qsizetype(random() % damaged.size())] = char(random() & 0xff);
            const auto parsed = PlistFromData(damaged);
            if (parsed)
            {
                EXPECT_TRUE(parsed->isValid());
            }
        }
    }
    const QByteArray bad[] = {
        QByteArray(),
        QByteArray("not a property list"),
        QByteArray("bplist00"),
        QByteArray("bplist00\xd1\x01\x02", 11),
        QByteArray("<plist><array><integer>1</integer>"),
        QByteArray("<plist><dict><key>a</key><true/></plist>"),
        // The library alone would read these as something else rather than refuse them.
        QByteArray("<?xml version=\"1.0\"?><plist><dict><key>a</key></dict></plist>"),
        QByteArray("<plist><integer>abc</integer></plist>"),
        QByteArray("<plist><integer>18446744073709551616</integer></plist>"),
        QByteArray("<plist><real>1.5x</real></plist>"),
        QByteArray("<plist><date>yesterday</date></plist>"),
        QByteArray("<plist><data>*not base64*</data></plist>"),
        QByteArray("<plist><dict><string>no key</string></dict></plist>"),
        QByteArray("<plist><array><key>k</key></array></plist>"),
        QByteArray("<plist><array><widget/></array></plist>"),
        QByteArray("<plist><true>x</true></plist>"),
        QByteArray("<plist><string>a</string><string>b</string></plist>"),
        // Dictionary keys holding a NUL character (ASCII and UTF-16).
        QByteArray("\x62\x70\x6c\x69\x73\x74\x30\x30\xd2\x01\x02\x03\x04\x53\x61\x00\x62\x52\x6f\x6b\x09\x10\x01\x08\x0d\x11\x14\x15\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x05\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x17", 60),
        QByteArray("\x62\x70\x6c\x69\x73\x74\x30\x30\xd1\x01\x02\x62\x00\xe9\x00\x00\x09\x08\x0b\x10\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x11", 52),
    };
    for (const QByteArray& bytes : bad)
    {
        const auto parsed = PlistFromData(bytes);
        EXPECT_FALSE(parsed) << bytes.toStdString();
        EXPECT_FALSE(parsed.error().isEmpty());
    }
}

TEST(PropertyList, TextValuesKeepNULCharacters)
{
    const auto value = PlistFromData(QByteArray("\x62\x70\x6c\x69\x73\x74\x30\x30\xd1\x01\x02\x51\x6b\x63\x00\xe9\x00\x00\x00\x7a\x08\x0b\x0d\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x14", 55));
    ASSERT_TRUE(value);
    EXPECT_EQ(PlistString(PlistDictionary(*value)->value("k")), QString(QStringLiteral("\u00e9") + QChar(u'\0') + u'z'));
}

namespace
{

// A binary list of the given objects (each already encoded, references 4 bytes wide), the
// first being the top.
QByteArray BinaryList(const std::vector<QByteArray>& objects)
{
    auto bigEndian = [](quint64 value, int size) {
        QByteArray bytes(size, 0);
        for (int i = size - 1; i >= 0; --i, value >>= 8)
            bytes[i] = char(value & 0xff);
        return bytes;
    };
    QByteArray out = "bplist00";
    QList<quint64> offsets;
    for (const QByteArray& object : objects)
    {
        offsets.append(out.size());
        out += object;
    }
    const quint64 table = out.size();
    for (quint64 offset : offsets)
        out += bigEndian(offset, 4);
    out += QByteArray(6, 0) + char(4) + char(4);
    out += bigEndian(objects.size(), 8) + bigEndian(0, 8) + bigEndian(table, 8);
    return out;
}

QByteArray ArrayOf(std::initializer_list<quint32> refs)
{
    QByteArray object(1, char(0xA0 | refs.size()));
    for (quint32 ref : refs)
        object += char(ref >> 24) + QByteArray(1, char(ref >> 16)) + char(ref >> 8) + char(ref);
    return object;
}

} // namespace

TEST(PropertyList, HostileNestingIsRefused)
{
    // Nesting deep enough to exhaust the stack, in both forms.
    std::vector<QByteArray> deep;
    for (quint32 i = 0; i < 200000; ++i)
        deep.push_back(ArrayOf({i + 1}));
    deep.push_back(QByteArray(1, char(0x09)));
    const auto deepBinary = PlistFromData(BinaryList(deep));
    EXPECT_FALSE(deepBinary);
    EXPECT_TRUE(deepBinary.error().contains(QStringLiteral("deeply"))) << deepBinary.error().toStdString();

    const QByteArray deepXML = "<plist>" + QByteArray("<array>").repeated(200000) +
                               QByteArray("</array>").repeated(200000) + "</plist>";
    const auto deepText = PlistFromData(deepXML);
    EXPECT_FALSE(deepText);
    EXPECT_TRUE(deepText.error().contains(QStringLiteral("deeply")));

    // Moderate nesting still reads.
    const QByteArray fineXML = "<plist>" + QByteArray("<array>").repeated(500) + QByteArray("<dict/>") +
                               QByteArray("</array>").repeated(500) + "</plist>";
    EXPECT_TRUE(PlistFromData(fineXML));
    std::vector<QByteArray> fine(deep.end() - 501, deep.end());
    for (quint32 i = 0; i < 500; ++i)
        fine[i] = ArrayOf({i + 1});
    const auto fineBinary = PlistFromData(BinaryList(fine));
    EXPECT_TRUE(fineBinary) << fineBinary.error().toStdString();

    // Forty levels of two references each to the next: a trillion values from 400 bytes.
    std::vector<QByteArray> laughs;
    for (quint32 i = 0; i < 40; ++i)
        laughs.push_back(ArrayOf({i + 1, i + 1}));
    laughs.push_back(QByteArray(1, char(0x09)));
    const auto laughing = PlistFromData(BinaryList(laughs));
    EXPECT_FALSE(laughing);
    EXPECT_TRUE(laughing.error().contains(QStringLiteral("repeats"))) << laughing.error().toStdString();

    // A container inside itself.
    const auto selfContained = PlistFromData(BinaryList({ArrayOf({1}), ArrayOf({0})}));
    EXPECT_FALSE(selfContained);
    EXPECT_FALSE(selfContained.error().isEmpty());
}

TEST(PropertyList, FilesAreWrittenAtomicallyWithTheirMode)
{
    const QString folder = TestSupport::TestRoot() + QStringLiteral("/plist-files");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/Some File.plist");

    const auto written = PlistWriteFile(SampleValue(), path, PlistFormat::Binary, 0600);
    ASSERT_TRUE(written) << written.error().toStdString();
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(TestSupport::ReadFile(path).startsWith("bplist00"));
    auto read = PlistReadFile(path);
    ASSERT_TRUE(read) << read.error().toStdString();
    EXPECT_TRUE(PlistEqual(*read, SampleValue()));

    // Replacing keeps readers of the old file whole and leaves no temporary behind.
    ASSERT_TRUE(PlistWriteFile(QVariantMap{{"a", 1}}, path, PlistFormat::XML, 0644));
    EXPECT_TRUE(TestSupport::ReadFile(path).startsWith("<?xml"));
    EXPECT_TRUE(PlistEqual(*PlistReadFile(path), QVariantMap{{"a", 1}}));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Some File.plist")});

    // A refused value leaves the old file as it was.
    EXPECT_FALSE(PlistWriteFile(QVariantMap{{"a", PlistNullMarker()}}, path, PlistFormat::Binary, 0600));
    EXPECT_TRUE(PlistEqual(*PlistReadFile(path), QVariantMap{{"a", 1}}));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);

    const auto unwritable =
        PlistWriteFile(1, folder + QStringLiteral("/missing/x.plist"), PlistFormat::Binary, 0600);
    EXPECT_FALSE(unwritable);
    EXPECT_TRUE(unwritable.error().contains(QStringLiteral("missing/x.plist")));
    const auto missing = PlistReadFile(folder + QStringLiteral("/none.plist"));
    EXPECT_FALSE(missing);
    EXPECT_FALSE(missing.error().isEmpty());

    ASSERT_TRUE(TestSupport::WriteFile(path, "bplist00garbage"));
    const auto garbage = PlistReadFile(path);
    EXPECT_FALSE(garbage);
    EXPECT_TRUE(garbage.error().contains(QStringLiteral("malformed")));
}

TEST(PropertyList, ControlCharactersInXMLAreEscapedOrRefused)
{
    for (char16_t c = 1; c < 0x20; ++c)
    {
        SCOPED_TRACE(int(c));
        const QString text = QStringLiteral("Bad") + QChar(c) + QStringLiteral("Name");
        for (const QVariant& value : {QVariant(QVariantList{text}), QVariant(QVariantMap{{text, 1}})})
        {
            // The binary form holds every one of them.
            EXPECT_TRUE(PlistEqual(*PlistFromData(*PlistToData(value)), value));

            QString error;
            const auto xml = TestSupport::KeepError(PlistToData(value, PlistFormat::XML), &error);
            if (c != u'\t' && c != u'\n' && c != u'\r')
            {
                EXPECT_FALSE(xml);
                const QString code = QString::number(c, 16).toUpper().rightJustified(4, u'0');
                EXPECT_TRUE(error.contains(QStringLiteral("control character U+") + code)) << error.toStdString();
                continue;
            }
            ASSERT_TRUE(xml) << error.toStdString();
            // Any XML reader takes it, and the text comes back unchanged.
            QXmlStreamReader reader(*xml);
            QString seen;
            while (!reader.atEnd())
                if (reader.readNext() == QXmlStreamReader::StartElement &&
                    (reader.name() == u"string" || reader.name() == u"key"))
                    seen = reader.readElementText();
            EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
            EXPECT_EQ(seen, text);
            const auto back = TestSupport::KeepError(PlistFromData(*xml), &error);
            ASSERT_TRUE(back) << error.toStdString();
            EXPECT_TRUE(PlistEqual(*back, value));
        }
    }
}

TEST(PropertyList, TextsForXMLShowWhatXMLCannotHoldAsReplacementCharacters)
{
    for (char16_t c = 0; c < 0x20; ++c)
    {
        SCOPED_TRACE(int(c));
        const bool held = c == u'\t' || c == u'\n' || c == u'\r';
        const QString text = QStringLiteral("Bad") + QChar(c) + QStringLiteral("Name");
        const QString shown = held ? text : QStringLiteral("Bad\uFFFDName");
        const QVariant value = QVariantList{QVariantMap{{text, QStringList{text, QStringLiteral("fine")}}}, text, 7};
        qsizetype replaced = -1;
        const QVariant forXML = PlistWithTextsForXML(value, &replaced);
        EXPECT_EQ(replaced, held ? 0 : 3);
        EXPECT_TRUE(PlistEqual(forXML, QVariantList{QVariantMap{{shown, QVariantList{shown, QStringLiteral("fine")}}},
                                                    shown, 7}));
        QString error;
        const auto xml = TestSupport::KeepError(PlistToData(forXML, PlistFormat::XML), &error);
        ASSERT_TRUE(xml) << error.toStdString();
        EXPECT_TRUE(PlistEqual(*PlistFromData(*xml), forXML));
    }
}

TEST(PropertyList, AWriteClearsOnlyItsOwnStaleTemporaries)
{
    const QString folder = TestSupport::TestRoot() + QStringLiteral("/plist-leftovers");
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Case
    {
        const char* name;
        bool old;
        bool cleared;
    } cases[] = {
        {".Some File.plist.Ab12Cd", true, true},   // left by a killed write
        {".other.plist.q9W8e7", true, true},       // another list's, same folder
        {".Some File.plist.Xy34Zw", false, false}, // a write in progress elsewhere
        {".notes.backup", true, false},            // not our naming
        {"Some File.plist.Ab12Cd", true, false},
        {".Some File.plist.Ab12C", true, false},
        {".Some File.plist.Ab-2Cd", true, false},
    };
    for (const Case& c : cases)
    {
        const QString path = folder + u'/' + QLatin1String(c.name);
        ASSERT_TRUE(TestSupport::WriteFile(path, "x"));
        if (c.old)
        {
            const struct timespec times[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        }
    }
    ASSERT_TRUE(PlistWriteFile(QVariantMap{{"a", 1}}, folder + QStringLiteral("/Some File.plist"), PlistFormat::Binary, 0600));
    for (const Case& c : cases)
        EXPECT_EQ(QFile::exists(folder + u'/' + QLatin1String(c.name)), !c.cleared) << c.name;
}

namespace
{

// Values of every kind the writer takes, at random depths, with the texts, numbers and data
// lengths where the XML layout changes.
QVariant RandomXMLValue(std::mt19937_64& random, int depth)
{
    auto pick = [&](int count) { return int(random() % uint64_t(count)); };
    auto text = [&]
    {
        static const char16_t kUnits[] = {u'a', u'Z', u' ', u'&', u'<', u'>', u'"', u'\'', u'\t', u'\n',
                                          u'\r', u'é', u'€', 0xD83D, 0xDE00, 0xFFFD, u']', u';', u'#'};
        QString result;
        for (int i = pick(12); i > 0; --i)
            result += QChar(kUnits[pick(int(std::size(kUnits)))]);
        return result;
    };
    const int kind = depth >= 11 ? 2 + pick(10) : pick(12);
    switch (kind)
    {
        case 0:
        {
            QVariantMap map;
            for (int i = pick(4); i > 0; --i)
                map.insert(text(), RandomXMLValue(random, depth + 1));
            return map;
        }
        case 1:
        {
            QVariantList list;
            for (int i = pick(4); i > 0; --i)
                list.append(RandomXMLValue(random, depth + 1));
            return list;
        }
        case 2:
            return text();
        case 3:
        {
            static const qint64 kIntegers[] = {0, 9, 10, -1, -10, 99999, std::numeric_limits<qint64>::max(),
                                               std::numeric_limits<qint64>::min()};
            return pick(2) ? QVariant(kIntegers[pick(int(std::size(kIntegers)))]) : QVariant(qint64(random()));
        }
        case 4:
            return pick(2) ? QVariant(std::numeric_limits<quint64>::max()) : QVariant(unsigned(random()));
        case 5:
        {
            static const double kReals[] = {0.0, -0.0, 1.5, 0.1, -2, 1e300, 1e-300, 1e21, 123456789.123456789,
                                            std::numeric_limits<double>::infinity(),
                                            -std::numeric_limits<double>::infinity(),
                                            std::numeric_limits<double>::quiet_NaN(),
                                            std::numeric_limits<double>::denorm_min()};
            if (pick(3) == 0)
                return kReals[pick(int(std::size(kReals)))];
            const uint64_t bits = random();
            double real = 0;
            std::memcpy(&real, &bits, sizeof real);
            return pick(4) ? QVariant(real) : QVariant(float(real));
        }
        case 6:
            return bool(pick(2));
        case 7:
            return QByteArray(pick(3) ? pick(120) : pick(400), char(pick(256)));
        case 8:
            return UTCInPropertyList(qint64(random() % 8000000000000ULL) - 4000000000000LL);
        case 9:
            return QVariant::fromValue(PlistUID{pick(2) ? uint64_t(pick(1000)) : random()});
        case 10:
            return QStringList{text(), text()};
        default:
            return pick(2) ? QVariant(QVariantMap{}) : QVariant(QVariantList{});
    }
}

void ExpectXMLLength(const QVariant& value)
{
    const QVResult<QByteArray> xml = PlistToData(value, PlistFormat::XML);
    const std::optional<qsizetype> length = PlistXMLTextLength(value);
    ASSERT_EQ(bool(xml), length.has_value());
    if (xml)
    {
        EXPECT_EQ(*length, QString::fromUtf8(*xml).size()) << xml->toStdString();
    }
}

} // namespace

TEST(PropertyList, XMLTextLengthIsTheWrittenTextsLength)
{
    {
        SCOPED_TRACE("samples");
        ExpectXMLLength(SampleValue());
        ExpectXMLLength(QStringLiteral("top"));
        ExpectXMLLength(QVariantList{QByteArray(1000, 'x')});
        ExpectXMLLength(QVariant(QDateTime()));
        ExpectXMLLength(QVariantMap{{QStringLiteral("a\nb\rc"), QStringLiteral("x\ty")}});
        for (const QString& bad : {QStringLiteral("nul") + QChar(0), QStringLiteral("bell\a")})
        {
            ExpectXMLLength(QVariantList{bad});
            ExpectXMLLength(QVariantMap{{bad, 1}});
        }
        ExpectXMLLength(QVariant::fromValue(nullptr));
        ExpectXMLLength(QVariant());
        ExpectXMLLength(QVariant(QPoint(1, 2)));
    }
    std::mt19937_64 random(1218);
    for (int i = 0; i < 3000; ++i)
    {
        SCOPED_TRACE(i);
        ExpectXMLLength(RandomXMLValue(random, 0));
        if (HasFailure())
            break;
    }
}

// What stands at a path the engine reads can be swapped by anyone who can rename in its folder:
// a FIFO, a device, a link or a file of any size must fail at once, never block the reader.
TEST(RegularFileOpen, RefusesWhatIsNotARegularFileWithoutBlocking)
{
    const QString folder = TestSupport::TestRoot() + QStringLiteral("/regular-open");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString plain = folder + QStringLiteral("/plain.plist");
    const QString fifo = folder + QStringLiteral("/fifo.plist");
    const QString link = folder + QStringLiteral("/link.plist");
    const QVariantMap value{{QStringLiteral("Key"), QStringLiteral("value")}};
    ASSERT_TRUE(PlistWriteFile(value, plain));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(plain).constData(), QFile::encodeName(link).constData()), 0);

    // Each of these would wait for a writer (or a reader) for ever with a plain open.
    const QVResult<QVariant> fromFifo = PlistReadFile(fifo);
    ASSERT_FALSE(fromFifo);
    EXPECT_TRUE(fromFifo.error().contains(QStringLiteral("not a regular file"))) << fromFifo.error().toStdString();
    EXPECT_FALSE(XRegularFile::Open(fifo, O_RDONLY, XRegularFile::Links::Follow));
    EXPECT_FALSE(XRegularFile::Open(fifo, O_WRONLY | O_APPEND, XRegularFile::Links::Follow));
    EXPECT_FALSE(XReadRegularFile(QStringLiteral("/dev/zero"), 1024));

    struct Case
    {
        const char* what;
        QString path;
        XRegularFile::Links links;
        bool opens;
    };
    const Case cases[] = {
        {"a plain file", plain, XRegularFile::Links::Refuse, true},
        {"a link followed", link, XRegularFile::Links::Follow, true},
        {"a link refused", link, XRegularFile::Links::Refuse, false},
        {"a folder", folder, XRegularFile::Links::Follow, false},
        {"nothing", folder + QStringLiteral("/missing"), XRegularFile::Links::Follow, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        QVResult<XRegularFile> opened = XRegularFile::Open(c.path, O_RDONLY, c.links);
        EXPECT_EQ(opened.ok(), c.opens);
        if (opened)
        {
            // Reads block again once it is known to be a regular file.
            EXPECT_EQ(::fcntl(opened->Descriptor(), F_GETFL) & O_NONBLOCK, 0);
            EXPECT_EQ(PlistReadFile(c.path).value(), QVariant(value));
        }
    }

    // A file over the caller's bound is refused by its size, before its contents are read.
    const QVResult<QVariant> bounded = PlistReadFile(plain, 8);
    ASSERT_FALSE(bounded);
    EXPECT_TRUE(bounded.error().contains(QStringLiteral("more than the 8 bytes"))) << bounded.error().toStdString();
}
