#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <random>

#include <plist/plist.h>

#include <gtest/gtest.h>

#include "Support/TestSupport.h"
#include "XCAF/XBinaryPropertyList.h"
#include "XCAF/XPropertyList.h"

namespace
{

constexpr qint64 kReference = 978307200000LL; // 2001-01-01 in milliseconds since 1970

QDateTime UTC(qint64 msecsSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::UTC);
}

struct NodeDeleter
{
    void operator()(void* node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

// The same value built twice: as libplist nodes and as our variants.
struct Twin
{
    plist_t node;
    QVariant value;
    // libplist 2.2 writes every UID above 255 as 0xFF; it reads ours up to 32 bits.
    bool libplistWritesIt = true;
};

// libplist's own comparison of two of its trees, kind and value alike (dates to the microsecond).
bool NodesEqual(plist_t a, plist_t b)
{
    const plist_type type = plist_get_node_type(a);
    if (type != plist_get_node_type(b))
        return false;
    switch (type)
    {
        case PLIST_ARRAY:
        {
            const uint32_t count = plist_array_get_size(a);
            if (count != plist_array_get_size(b))
                return false;
            // Walked with iterators: the library finds an item by index in linear time.
            plist_array_iter ia = nullptr, ib = nullptr;
            plist_array_new_iter(a, &ia);
            plist_array_new_iter(b, &ib);
            bool equal = true;
            for (uint32_t i = 0; equal && i < count; ++i)
            {
                plist_t x = nullptr, y = nullptr;
                plist_array_next_item(a, ia, &x);
                plist_array_next_item(b, ib, &y);
                equal = x && y && NodesEqual(x, y);
            }
            free(ia);
            free(ib);
            return equal;
        }
        case PLIST_DICT:
        {
            if (plist_dict_get_size(a) != plist_dict_get_size(b))
                return false;
            plist_dict_iter iter = nullptr;
            plist_dict_new_iter(a, &iter);
            bool equal = true;
            for (uint32_t i = 0; equal && i < plist_dict_get_size(a); ++i)
            {
                char* key = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(a, iter, &key, &item);
                plist_t other = plist_dict_get_item(b, key);
                equal = other && NodesEqual(item, other);
                free(key);
            }
            free(iter);
            return equal;
        }
        case PLIST_REAL:
        {
            double x = 0, y = 0;
            plist_get_real_val(a, &x);
            plist_get_real_val(b, &y);
            return std::memcmp(&x, &y, sizeof x) == 0;
        }
        case PLIST_DATE:
        {
            int32_t s1 = 0, u1 = 0, s2 = 0, u2 = 0;
            plist_get_date_val(a, &s1, &u1);
            plist_get_date_val(b, &s2, &u2);
            return s1 == s2 && u1 == u2;
        }
        default:
            return plist_compare_node_value(a, b) != 0;
    }
}

QString Describe(plist_t node)
{
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(node, &xml, &length);
    const QString text = QString::fromUtf8(xml, qsizetype(length));
    plist_to_xml_free(xml);
    return text;
}

// Edge values of every kind, each as a twin.
std::vector<std::function<Twin()>> EdgeValues()
{
    std::vector<std::function<Twin()>> values;
    for (qint64 n : {qint64(0), qint64(1), qint64(255), qint64(256), qint64(65535), qint64(65536),
                     qint64(4294967295LL), qint64(4294967296LL), std::numeric_limits<qint64>::max(), qint64(-1),
                     qint64(-255), std::numeric_limits<qint64>::min()})
        values.push_back([n] { return Twin{plist_new_uint(uint64_t(n)), QVariant(n)}; });
    for (double d : {0.0, -0.0, 0.5, -1.25e-300, 1.7976931348623157e308, 5e-324, 3.141592653589793,
                     std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
        values.push_back([d] { return Twin{plist_new_real(d), QVariant(d)}; });
    for (bool b : {true, false})
        values.push_back([b] { return Twin{plist_new_bool(b), QVariant(b)}; });
    // libplist keeps dates as 32-bit seconds and microseconds: whole milliseconds in its range.
    for (qint64 ms : {qint64(0), qint64(1), qint64(-1), qint64(-500), qint64(-999), qint64(-1250), qint64(123456789),
                      qint64(-123456789), qint64(2147483647000LL), qint64(-2147483647000LL)})
        values.push_back([ms] {
            const qint64 sec = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
            return Twin{plist_new_date(int32_t(sec), int32_t((ms - sec * 1000) * 1000)), UTC(ms + kReference)};
        });
    for (const QByteArray& bytes : {QByteArray(), QByteArray("\x00\x01\xff", 3), QByteArray(14, 'x'),
                                    QByteArray(15, 'y'), QByteArray(300, '\x80'), QByteArray(70000, 'z')})
        values.push_back(
            [bytes] { return Twin{plist_new_data(bytes.constData(), uint64_t(bytes.size())), QVariant(bytes)}; });
    for (const QString& text :
         {QString(), QStringLiteral("plain"), QStringLiteral("Grüße <&> \"quoted\""), QStringLiteral("😀 astral"),
          QString(14, u'a'), QString(15, u'b'), QString(300, u'é'), QString(70000, u'c'), QStringLiteral("\x7f\x01")})
        values.push_back([text] { return Twin{plist_new_string(text.toUtf8().constData()), QVariant(text)}; });
    // Wider UIDs are checked against files written by Python's plistlib.
    for (uint64_t uid : {uint64_t(0), uint64_t(255), uint64_t(256), uint64_t(65536), uint64_t(4294967295ULL)})
        values.push_back([uid] { return Twin{plist_new_uid(uid), QVariant::fromValue(PlistUID{uid}), uid < 256}; });
    for (int count : {0, 14, 15, 16, 300})
        values.push_back([count] {
            plist_t array = plist_new_array();
            QVariantList list;
            for (int i = 0; i < count; ++i)
            {
                plist_array_append_item(array, plist_new_uint(uint64_t(i % 7)));
                list.append(qint64(i % 7));
            }
            return Twin{array, list};
        });
    for (int count : {0, 1, 15, 16, 300})
        values.push_back([count] {
            plist_t dict = plist_new_dict();
            QVariantMap map;
            for (int i = 0; i < count; ++i)
            {
                const QString key = QStringLiteral("kéy %1").arg(i);
                plist_dict_set_item(dict, key.toUtf8().constData(), plist_new_bool(i % 2));
                map.insert(key, bool(i % 2));
            }
            return Twin{dict, map};
        });
    // Enough distinct objects that references take two, then three or four bytes.
    for (int count : {300, 70000})
        values.push_back([count] {
            plist_t array = plist_new_array();
            QVariantList list;
            for (int i = 0; i < count; ++i)
            {
                plist_array_append_item(array, plist_new_uint(uint64_t(i) * 1000003));
                list.append(qint64(i) * 1000003);
            }
            return Twin{array, list};
        });
    return values;
}

// A random tree of every kind, with texts drawn from a small pool so that shared objects occur.
Twin RandomTree(std::mt19937_64& random, int depth)
{
    static const QString pool[] = {QStringLiteral("Name"), QStringLiteral("UID"), QStringLiteral("Ä"),
                                   QStringLiteral("a longer text of more than fifteen characters"),
                                   QStringLiteral("😀"), QString()};
    const int kind = int(random() % (depth > 3 ? 8 : 10));
    switch (kind)
    {
        case 0:
        {
            const qint64 n = random() % 3 ? qint64(random() % 70000) : qint64(random());
            return Twin{plist_new_uint(uint64_t(n)), QVariant(n)};
        }
        case 1:
        {
            const double d = std::ldexp(double(random() % 2000000) - 1000000, int(random() % 200) - 100);
            return Twin{plist_new_real(d), QVariant(d)};
        }
        case 2:
        {
            const bool b = random() % 2;
            return Twin{plist_new_bool(b), QVariant(b)};
        }
        case 3:
        {
            const qint64 ms = qint64(random() % 4000000000000ULL) - 2000000000000LL;
            const qint64 sec = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
            return Twin{plist_new_date(int32_t(sec), int32_t((ms - sec * 1000) * 1000)), UTC(ms + kReference)};
        }
        case 4:
        {
            QByteArray bytes(qsizetype(random() % 40), Qt::Uninitialized);
            for (char& c : bytes)
                c = char(random());
            return Twin{plist_new_data(bytes.constData(), uint64_t(bytes.size())), QVariant(bytes)};
        }
        case 5:
        {
            const QString text = pool[random() % std::size(pool)];
            return Twin{plist_new_string(text.toUtf8().constData()), QVariant(text)};
        }
        case 6:
        {
            QString text;
            for (int i = int(random() % 30); i > 0; --i)
                text += QChar(char16_t(random() % 3 ? 0x20 + random() % 0x5F : 0xA0 + random() % 0x2000));
            return Twin{plist_new_string(text.toUtf8().constData()), QVariant(text)};
        }
        case 7:
        {
            const uint64_t uid = random() % 256;
            return Twin{plist_new_uid(uid), QVariant::fromValue(PlistUID{uid})};
        }
        case 8:
        {
            plist_t array = plist_new_array();
            QVariantList list;
            for (int i = int(random() % 18); i > 0; --i)
            {
                Twin child = RandomTree(random, depth + 1);
                plist_array_append_item(array, child.node);
                list.append(child.value);
            }
            return Twin{array, list};
        }
        default:
        {
            plist_t dict = plist_new_dict();
            QVariantMap map;
            for (int i = int(random() % 18); i > 0; --i)
            {
                const QString key = random() % 2 ? pool[random() % std::size(pool)] : QString::number(random() % 100);
                Twin child = RandomTree(random, depth + 1);
                if (map.contains(key))
                {
                    plist_free(child.node);
                    continue;
                }
                plist_dict_set_item(dict, key.toUtf8().constData(), child.node);
                map.insert(key, child.value);
            }
            return Twin{dict, map};
        }
    }
}

QByteArray LibplistBinary(plist_t node)
{
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(node, &bytes, &length);
    const QByteArray result(bytes, qsizetype(length));
    plist_to_bin_free(bytes);
    return result;
}

// Both directions for one twin: libplist's file read by us, ours read by libplist.
void ExpectInterop(const Twin& twin)
{
    // Wrapped in an array: a bare scalar at the top is something libplist writes oddly.
    Node wrapped(plist_new_array());
    plist_array_append_item(wrapped.get(), twin.node);
    const QVariantList value{twin.value};

    QString error;
    if (twin.libplistWritesIt)
    {
        const auto ours = TestSupport::KeepError(PlistFromData(LibplistBinary(wrapped.get())), &error);
        ASSERT_TRUE(ours) << error.toStdString() << "\n" << Describe(wrapped.get()).left(2000).toStdString();
        EXPECT_TRUE(PlistEqual(*ours, value)) << Describe(wrapped.get()).left(2000).toStdString();
    }

    const auto written = TestSupport::KeepError(PlistToData(value, PlistFormat::Binary), &error);
    ASSERT_TRUE(written) << error.toStdString();
    plist_t theirs = nullptr;
    plist_from_bin(written->constData(), uint32_t(written->size()), &theirs);
    Node owner(theirs);
    ASSERT_TRUE(theirs);
    EXPECT_TRUE(NodesEqual(theirs, wrapped.get()))
        << "expected\n" << Describe(wrapped.get()).left(2000).toStdString() << "\ngot\n"
        << Describe(theirs).left(2000).toStdString();
}

} // namespace

TEST(BinaryPropertyList, EdgeValuesOfEveryKindInteroperateWithLibplist)
{
    for (const auto& make : EdgeValues())
        ExpectInterop(make());
}

TEST(BinaryPropertyList, AGeneratedCorpusInteroperatesWithLibplist)
{
    std::mt19937_64 random(20240518);
    for (int round = 0; round < 300; ++round)
    {
        SCOPED_TRACE(round);
        ExpectInterop(RandomTree(random, 0));
        if (HasFailure())
            break;
    }
}

TEST(BinaryPropertyList, DatesKeepTheirWholeRangeToTheMillisecond)
{
    const qint64 year = 31556952000LL;
    for (qint64 ms : {kReference, kReference + 1, kReference - 1, kReference - 500, kReference - 1500,
                      qint64(-62135596800000LL) /* year 1 */, qint64(253402300799999LL) /* 9999-12-31 */,
                      kReference + 5000000000000LL, kReference - 5000000000000LL, 200000 * year, -200000 * year})
    {
        const auto value = PlistFromData(*PlistToData(QVariantList{UTC(ms)}));
        ASSERT_TRUE(value) << ms;
        EXPECT_EQ(PlistDate(PlistArray(*value)->at(0)), UTC(ms)) << ms;
    }
}

TEST(BinaryPropertyList, ReadsFilesWrittenByPythonsPlistlib)
{
    QString error;
    const auto every = TestSupport::KeepError(PlistReadFile(TestSupport::Fixture(QStringLiteral("PropertyLists/EveryKind.plist"))), &error);
    ASSERT_TRUE(every) << error.toStdString();
    const double inf = std::numeric_limits<double>::infinity();
    QVariantList ints;
    for (qint64 n : {qint64(0), qint64(1), qint64(255), qint64(256), qint64(65535), qint64(65536),
                     qint64(4294967295LL), qint64(4294967296LL), std::numeric_limits<qint64>::max(), qint64(-1),
                     qint64(-255), std::numeric_limits<qint64>::min(), qint64(-1) /* 2^64-1, one integer kind */})
        ints.append(n);
    QByteArray allBytes(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        allBytes[i] = char(i);
    QVariantList sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen.append(i);
    const QVariantMap expected{
        {QStringLiteral("integers"), ints},
        {QStringLiteral("reals"), QVariantList{0.0, 0.5, -1.25e-300, 1.7976931348623157e308, 5e-324, inf, -inf}},
        {QStringLiteral("booleans"), QVariantList{true, false}},
        {QStringLiteral("dates"),
         QVariantList{UTC(kReference), UTC(0), UTC(1700000000123LL), UTC(-2194689599500LL),
                      UTC(-62135596800000LL), UTC(253402300799999LL)}},
        {QStringLiteral("data"), QVariantList{QByteArray(), QByteArray("\x00\x01\xff", 3), allBytes}},
        {QStringLiteral("texts"),
         QVariantList{QString(), QStringLiteral("plain"), QStringLiteral("Grüße <&>"), QStringLiteral("😀 astral"),
                      QString(14, u'a'), QString(15, u'a'), QString(300, u'é'),
                      QStringLiteral("nul") + QChar(u'\0') + QStringLiteral("inside")}},
        {QStringLiteral("uids"),
         QVariantList{QVariant::fromValue(PlistUID{0}), QVariant::fromValue(PlistUID{255}),
                      QVariant::fromValue(PlistUID{256}), QVariant::fromValue(PlistUID{4294967296ULL}),
                      QVariant::fromValue(PlistUID{std::numeric_limits<uint64_t>::max()})}},
        {QStringLiteral("Ünicode key"), QStringLiteral("value")},
        {QStringLiteral("nested"),
         QVariantMap{{QStringLiteral("a"), QVariantList{QVariantMap{{QStringLiteral("b"), QVariantMap{}}}}},
                     {QStringLiteral("empty array"), QVariantList{}},
                     {QStringLiteral("empty dictionary"), QVariantMap{}}}},
        {QStringLiteral("sixteen"), sixteen},
    };
    QVariantMap read = *PlistDictionary(*every);
    EXPECT_TRUE(std::isnan(PlistReal(read.take(QStringLiteral("nan"))).value_or(0)));
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        EXPECT_TRUE(PlistEqual(read.value(it.key()), it.value()))
            << it.key().toStdString() << ": " << PlistToData(read.value(it.key()), PlistFormat::XML)->toStdString();
    EXPECT_EQ(read.keys(), expected.keys());

    const auto unsorted = PlistReadFile(TestSupport::Fixture(QStringLiteral("PropertyLists/UnsortedKeys.plist")));
    ASSERT_TRUE(unsorted);
    EXPECT_TRUE(PlistEqual(*unsorted, QVariantMap{{"zeta", 1}, {"alpha", 2}, {"Mid", 3}, {QStringLiteral("ä"), 4},
                                                  {"A", 5}}));

    // Nesting at the limit reads; one more level, or a key with a NUL character, is refused.
    EXPECT_TRUE(TestSupport::KeepError(PlistReadFile(TestSupport::Fixture(QStringLiteral("PropertyLists/Nested1024.plist"))), &error))
        << error.toStdString();
    EXPECT_FALSE(TestSupport::KeepError(PlistReadFile(TestSupport::Fixture(QStringLiteral("PropertyLists/Nested1025.plist"))), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("deeply"))) << error.toStdString();
    EXPECT_FALSE(TestSupport::KeepError(PlistReadFile(TestSupport::Fixture(QStringLiteral("PropertyLists/KeyWithNUL.plist"))), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("NUL"))) << error.toStdString();
}

namespace
{

QByteArray BigEndian(quint64 value, int size)
{
    QByteArray bytes(size, 0);
    for (int i = size - 1; i >= 0; --i, value >>= 8)
        bytes[i] = char(value & 0xff);
    return bytes;
}

// A binary list of already encoded objects (one-byte references), the first being the top,
// with the trailer's fields open to damage.
struct Layout
{
    std::vector<QByteArray> objects;
    int offsetSize = 2;
    int refSize = 1;
    qint64 objectCount = -1; // as counted
    quint64 top = 0;
    qint64 tableShift = 0;
    std::vector<quint64> offsetOverrides = {};

    QByteArray Bytes() const
    {
        QByteArray out = "bplist00";
        std::vector<quint64> offsets;
        for (const QByteArray& object : objects)
        {
            offsets.push_back(quint64(out.size()));
            out += object;
        }
        for (size_t i = 0; i < offsetOverrides.size() && i < offsets.size(); ++i)
            offsets[i] = offsetOverrides[i];
        const quint64 table = quint64(out.size());
        for (quint64 offset : offsets)
            out += BigEndian(offset, offsetSize);
        out += QByteArray(6, 0) + char(offsetSize) + char(refSize);
        out += BigEndian(objectCount < 0 ? objects.size() : quint64(objectCount), 8) + BigEndian(top, 8) +
               BigEndian(table + quint64(tableShift), 8);
        return out;
    }
};

QByteArray Obj(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out += char(b);
    return out;
}


struct DamageCase
{
    const char* what;
    Layout layout;
    const char* fragment;
};

std::vector<DamageCase> DamageCases()
{
    const QByteArray one = Obj({0x10, 0x01});
    const QByteArray text = Obj({0x51, 'k'});
    return {
        {"offset size 0", {{one}, 0}, "malformed"},
        {"reference size 9", {{one}, 2, 9}, "malformed"},
        {"no objects", {{one}, 2, 1, 0}, "malformed"},
        {"more objects than the table holds", {{one}, 2, 1, 1000}, "malformed"},
        {"top beyond the objects", {{one}, 2, 1, -1, 1}, "malformed"},
        {"table beyond the file", {{one}, 2, 1, -1, 0, 1000}, "malformed"},
        {"table inside the header", {{one}, 2, 1, -1, 0, -3}, "malformed"},
        {"object offset beyond the table", {{one}, 2, 1, -1, 0, 0, {500}}, "malformed"},
        {"object offset inside the header", {{one}, 2, 1, -1, 0, 0, {3}}, "malformed"},
        {"reference beyond the objects", {{Obj({0xA1, 0x05}), one}}, "malformed"},
        {"array count beyond the file", {{Obj({0xAF, 0x12, 0x7F, 0xFF, 0xFF, 0xFF, 0x01}), one}}, "malformed"},
        {"array count of a huge integer", {{Obj({0xAF, 0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})}},
         "malformed"},
        {"array count not an integer", {{Obj({0xAF, 0x51, 0x01}), one}}, "malformed"},
        {"text longer than the file", {{Obj({0xA1, 0x01}), Obj({0x5F, 0x10, 0xF0, 'a'})}}, "malformed"},
        {"UTF-16 text longer than the file", {{Obj({0xA1, 0x01}), Obj({0x63, 0x00, 'a'})}}, "malformed"},
        {"data longer than the file", {{Obj({0xA1, 0x01}), Obj({0x4E, 0x00})}}, "malformed"},
        {"integer cut short", {{Obj({0xA1, 0x01}), Obj({0x13, 0x00, 0x00})}}, "malformed"},
        {"integer of 32 bytes", {{Obj({0xA1, 0x01}), Obj({0x15, 0x00})}}, "malformed"},
        {"integer of 128 bits beyond 64", {{Obj({0xA1, 0x01}), Obj({0x14, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0})}},
         "too large"},
        {"real of odd size", {{Obj({0xA1, 0x01}), Obj({0x21, 0x00, 0x00})}}, "malformed"},
        {"date beyond any calendar", {{Obj({0xA1, 0x01}), Obj({0x33, 0x7F, 0xEF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})}},
         "date"},
        {"date not a number", {{Obj({0xA1, 0x01}), Obj({0x33, 0x7F, 0xF8, 0, 0, 0, 0, 0, 0})}}, "date"},
        {"UID of nine bytes", {{Obj({0xA1, 0x01}), Obj({0x88, 1, 2, 3, 4, 5, 6, 7, 8, 9})}}, "malformed"},
        {"a null object", {{Obj({0xA1, 0x01}), Obj({0x00})}}, "malformed"},
        {"a fill byte", {{Obj({0xA1, 0x01}), Obj({0x0F})}}, "malformed"},
        {"an unknown marker", {{Obj({0xA1, 0x01}), Obj({0x70})}}, "malformed"},
        {"a number as a key", {{Obj({0xD1, 0x01, 0x01}), one}}, "malformed"},
        {"an array as a key", {{Obj({0xD1, 0x00, 0x01}), one}}, "malformed"},
        {"a key holding NUL", {{Obj({0xD1, 0x01, 0x02}), Obj({0x52, 'a', 0}), one}}, "NUL"},
        {"a container inside itself", {{Obj({0xA1, 0x01}), Obj({0xD1, 0x02, 0x01}), text}}, "malformed"},
        // Where an array is shared out among threads, its items are read by threads that did not
        // open the containers above it.
        {"an item holding the top", {{Obj({0xA2, 0x01, 0x02}), one, Obj({0xD1, 0x03, 0x00}), text}}, "malformed"},
        {"a damaged item after good ones", {{Obj({0xA4, 0x01, 0x01, 0x01, 0x02}), one, Obj({0x70})}}, "malformed"},
        {"a damaged text after good ones", {{Obj({0xA3, 0x01, 0x01, 0x02}), text, Obj({0x5F, 0x10, 0xF0, 'a'})}},
         "malformed"},
        {"a damaged key after good ones",
         {{Obj({0xA3, 0x01, 0x01, 0x02}), Obj({0xD1, 0x03, 0x04}), Obj({0xD1, 0x05, 0x04}), text, one,
           Obj({0x5F, 0x10, 0xF0, 'a'})}},
         "malformed"},
    };
}

// Reading with several threads: every array of two or more items qualifies, so the first one met
// is shared out among them.
class SeveralThreads
{
public:
    SeveralThreads() { XBinaryPropertyList::SetParallelReadForTesting(0, 4); }
    ~SeveralThreads() { XBinaryPropertyList::ResetParallelReadForTesting(); }
    SeveralThreads(const SeveralThreads&) = delete;
    SeveralThreads& operator=(const SeveralThreads&) = delete;
};

} // namespace

TEST(BinaryPropertyList, DamagedStructureIsRefusedWithAMessage)
{
    const QByteArray one = Obj({0x10, 0x01});
    const QByteArray text = Obj({0x51, 'k'});
    for (const DamageCase& c : DamageCases())
    {
        QString error;
        EXPECT_FALSE(TestSupport::KeepError(PlistFromData(c.layout.Bytes()), &error)) << c.what;
        EXPECT_TRUE(error.contains(QLatin1String(c.fragment))) << c.what << ": " << error.toStdString();
    }
    // The same layout undamaged reads, so each case fails for its own damage.
    EXPECT_TRUE(PlistFromData(Layout{{Obj({0xD1, 0x01, 0x02}), text, one}}.Bytes()));
    EXPECT_FALSE(PlistFromData(QByteArray("bplist01") + Layout{{one}}.Bytes().mid(8)));
}

TEST(BinaryPropertyList, SharedObjectsAreReadOnceAndWrittenOnce)
{
    // One dictionary referenced from two places reads as two equal values; a text used as a
    // key and as a value is one object.
    const QByteArray shared = Layout{{Obj({0xA2, 0x01, 0x01}), Obj({0xD1, 0x02, 0x02}), Obj({0x51, 'k'})}}.Bytes();
    const auto value = PlistFromData(shared);
    ASSERT_TRUE(value);
    const QVariantMap inner{{"k", "k"}};
    EXPECT_TRUE(PlistEqual(*value, QVariantList{inner, inner}));

    // Repeated texts, numbers and dates are stored once.
    QVariantList repeated;
    for (int i = 0; i < 1000; ++i)
        repeated.append(QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("InsertText")},
                                    {QStringLiteral("Delay"), 0.25},
                                    {QStringLiteral("When"), UTC(kReference)}});
    const auto bytes = PlistToData(repeated);
    ASSERT_TRUE(bytes);
    // Each dictionary then takes its marker and six references of two bytes, and its offset.
    EXPECT_LT(bytes->size(), 1000 * 18);
    EXPECT_TRUE(PlistEqual(*PlistFromData(*bytes), repeated));
}

TEST(BinaryPropertyList, SeveralThreadsReadWhatOneThreadReads)
{
    // Values: the generated corpus and shared containers, as our writer and libplist store them.
    std::mt19937_64 random(977);
    std::vector<QVariant> values{QVariantList{QVariantMap{{"k", "k"}}, QVariantMap{{"k", "k"}}, qint64(1)}};
    for (int round = 0; round < 200; ++round)
    {
        Twin twin = RandomTree(random, 0);
        values.push_back(QVariantList{twin.value, QVariantList{twin.value, twin.value}});
        plist_free(twin.node);
    }
    std::vector<QByteArray> files;
    for (const QVariant& value : values)
        files.push_back(*PlistToData(value, PlistFormat::Binary));
    files.push_back(Layout{{Obj({0xA3, 0x01, 0x01, 0x02}), Obj({0xD1, 0x02, 0x02}), Obj({0x51, 'k'})}}.Bytes());
    for (const DamageCase& c : DamageCases())
        files.push_back(c.layout.Bytes());
    // Forty levels of two references each to the next: the threads share one bound on the work.
    std::vector<QByteArray> laughs;
    for (int i = 0; i < 40; ++i)
        laughs.push_back(Obj({0xA2, i + 1, i + 1}));
    laughs.push_back(Obj({0x09}));
    files.push_back(Layout{laughs}.Bytes());

    for (size_t i = 0; i < files.size(); ++i)
    {
        SCOPED_TRACE(i);
        QString alone, together;
        const auto one = TestSupport::KeepError(PlistFromData(files[i]), &alone);
        std::optional<QVariant> several;
        {
            SeveralThreads threads;
            if (auto read = TestSupport::KeepError(PlistFromData(files[i]), &together))
                several = *read;
        }
        ASSERT_EQ(bool(one), bool(several)) << alone.toStdString() << " / " << together.toStdString();
        if (one)
            EXPECT_TRUE(PlistEqual(*one, *several));
        else
            EXPECT_EQ(alone, together);
    }
}

namespace
{

// Collects what a streamed read hands out.
class CollectedItems : public XBinaryPropertyList::ItemSink
{
public:
    void Begin() override { ++begun; }
    void Item(QVariant&& item) override
    {
        EXPECT_EQ(begun, 1) << "an item before the array began";
        items.append(std::move(item));
    }
    int begun = 0;
    QVariantList items;
};

} // namespace

TEST(BinaryPropertyList, AStreamedArrayHandsOutWhatTheWholeReadHolds)
{
    struct Case
    {
        const char* what;
        QByteArray bytes;
        bool streams;
    };
    std::vector<Case> cases;
    // Items sharing texts with each other, with keys before and after the array, and as keys and
    // values alike: each item must still read as in the whole file.
    std::mt19937_64 random(4242);
    for (int round = 0; round < 60; ++round)
    {
        QVariantList items;
        for (int i = 0; i < round % 7; ++i)
        {
            Twin twin = RandomTree(random, 1);
            items.append(QVariantMap{{"Name", twin.value}, {"UID", "Name"}, {"G", QVariantList{"UID", twin.value}}});
            plist_free(twin.node);
        }
        const QVariantMap root{{"A", "Name"}, {"G", items}, {"UID", "UID"}, {"Z", QVariantList{"Name"}}};
        cases.push_back({"generated", *PlistToData(root), true});
    }
    const QByteArray one = Obj({0x10, 0x01});
    const QByteArray key = Obj({0x51, 'G'});
    const QByteArray text = Obj({0x51, 'x'});
    // {G: [1], G: "x"} and {G: "x", G: [1]}: the first value of a repeated key is the one kept.
    cases.push_back({"a repeated key, the array first",
                     Layout{{Obj({0xD2, 0x01, 0x01, 0x02, 0x03}), key, Obj({0xA1, 0x04}), text, one}}.Bytes(), true});
    cases.push_back({"a repeated key, the text first",
                     Layout{{Obj({0xD2, 0x01, 0x01, 0x03, 0x02}), key, Obj({0xA1, 0x04}), text, one}}.Bytes(), false});
    cases.push_back({"the key holding a text", Layout{{Obj({0xD1, 0x01, 0x02}), key, text}}.Bytes(), false});
    cases.push_back({"the key holding a dictionary with the key",
                     Layout{{Obj({0xD1, 0x01, 0x02}), key, Obj({0xD1, 0x01, 0x03}), Obj({0xA1, 0x04}), one}}.Bytes(),
                     false});
    cases.push_back({"a root that is an array", Layout{{Obj({0xA1, 0x01}), Obj({0xD1, 0x02, 0x03}), key,
                                                        Obj({0xA1, 0x04}), one}}.Bytes(),
                     false});
    cases.push_back({"a set", Layout{{Obj({0xD1, 0x01, 0x02}), key, Obj({0xC2, 0x03, 0x03}), one}}.Bytes(), true});
    // Damage after an item has gone out: the read fails as a whole read does.
    cases.push_back({"a damaged item after a good one",
                     Layout{{Obj({0xD1, 0x01, 0x02}), key, Obj({0xA2, 0x03, 0x04}), one, Obj({0x70})}}.Bytes(), true});
    cases.push_back({"a damaged key after the array",
                     Layout{{Obj({0xD2, 0x01, 0x04, 0x02, 0x03}), key, Obj({0xA1, 0x03}), one, Obj({0x40})}}.Bytes(),
                     true});
    for (const DamageCase& c : DamageCases())
        cases.push_back({c.what, c.layout.Bytes(), false});

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        QString wholeError, streamedError;
        const auto whole = TestSupport::KeepError(PlistFromData(c.bytes), &wholeError);
        CollectedItems collected;
        const auto streamed =
            TestSupport::KeepError(XBinaryPropertyList::Read(c.bytes, QStringLiteral("G"), collected), &streamedError);
        ASSERT_EQ(bool(whole), bool(streamed)) << wholeError.toStdString() << " / " << streamedError.toStdString();
        EXPECT_EQ(wholeError, streamedError);
        EXPECT_EQ(collected.begun, c.streams ? 1 : 0);
        if (!whole)
            continue;
        if (!collected.begun)
        {
            EXPECT_TRUE(PlistEqual(*whole, *streamed));
            continue;
        }
        // The array is left empty in the value returned; its items went out in order.
        QVariantMap root = *PlistDictionary(*streamed);
        EXPECT_TRUE(PlistEqual(root.value("G"), QVariantList()));
        root.insert("G", collected.items);
        EXPECT_TRUE(PlistEqual(*whole, root));
    }
}

TEST(BinaryPropertyList, WriterRefusesNestingItCouldNotReadBack)
{
    QVariant deep = QVariantList{};
    for (int i = 0; i < 1024; ++i)
        deep = QVariantList{deep};
    QString error;
    EXPECT_FALSE(TestSupport::KeepError(PlistToData(deep, PlistFormat::Binary), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("deeply"))) << error.toStdString();
    deep = PlistArray(deep)->at(0);
    const auto bytes = TestSupport::KeepError(PlistToData(deep, PlistFormat::Binary), &error);
    ASSERT_TRUE(bytes) << error.toStdString();
    EXPECT_TRUE(TestSupport::KeepError(PlistFromData(*bytes), &error)) << error.toStdString();
}

TEST(BinaryPropertyList, LargeDataIsStoredOnceAndNeverConfused)
{
    const qsizetype size = 200 * 1024;
    QByteArray picture(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        picture[i] = char((i * 131 + 7) & 0xFF);
    QByteArray copy(picture.constData(), size); // equal, in a buffer of its own
    QByteArray lastDiffers = picture;
    lastDiffers[size - 1] = char(lastDiffers[size - 1] ^ 1);
    QByteArray firstDiffers = picture;
    firstDiffers[0] = char(firstDiffers[0] ^ 1);
    const struct
    {
        const char* what;
        QVariantList value;
        int storedCopies;
    } cases[] = {
        {"one buffer twice", {picture, picture}, 1},
        {"equal buffers", {picture, QVariantMap{{"Data", copy}}}, 1},
        {"same size, last byte differs", {picture, lastDiffers, copy}, 2},
        {"same size, first byte differs", {firstDiffers, picture, lastDiffers, picture}, 3},
        {"large and small", {picture, picture.left(1000), picture.left(1000), copy}, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto bytes = PlistToData(c.value);
        ASSERT_TRUE(bytes);
        EXPECT_GE(bytes->size(), c.storedCopies * size);
        EXPECT_LT(bytes->size(), (c.storedCopies + 1) * size - 2000);
        const auto back = PlistFromData(*bytes);
        ASSERT_TRUE(back);
        EXPECT_TRUE(PlistEqual(*back, c.value));
    }
}

TEST(BinaryPropertyList, PiecesJoinToTheWrittenBytesAndShareLargeData)
{
    const QByteArray large(100 * 1024, 'p');
    QByteArray other(large.size(), 'q');
    const QByteArray small(2000, 's');
    const struct
    {
        const char* what;
        QVariant value;
        size_t pieces;
    } cases[] = {
        {"nothing large", QVariantList{QVariantMap{{"Key", "public.utf8-plain-text"}, {"Data", small}}}, 1},
        {"one flavour", QVariantList{QVariantList{QVariantMap{{"Key", "public.png"}, {"Data", large}}}}, 3},
        {"two, one repeated",
         QVariantList{QVariantMap{{"A", large}, {"B", other}, {"C", small}}, QVariantList{large, 7, "t"}}, 5},
        {"the root itself", large, 3},
        {"an equal copy, stored once", QVariantList{large, QByteArray(large.constData(), large.size()), other}, 5},
        {"empty", QVariantList{}, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto whole = XBinaryPropertyList::Write(c.value);
        const auto pieces = XBinaryPropertyList::WritePieces(c.value, 64 * 1024);
        ASSERT_TRUE(whole);
        ASSERT_TRUE(pieces);
        EXPECT_EQ(pieces->size(), c.pieces);
        QByteArray joined;
        for (const QByteArray& piece : *pieces)
        {
            joined += piece;
            // A large piece is the value's own buffer, not a copy of it.
            if (piece.size() == large.size())
            {
                EXPECT_TRUE(piece.constData() == large.constData() || piece.constData() == other.constData());
            }
        }
        EXPECT_EQ(joined, *whole);
    }
    EXPECT_FALSE(XBinaryPropertyList::WritePieces(QVariantList{QVariant()}, 64 * 1024));
}

// The value with every text in a buffer of its own: nothing in it shares characters' storage.
static QVariant OwnBuffers(const QVariant& value)
{
    if (const auto map = PlistDictionary(value))
    {
        QVariantMap copy;
        for (auto it = map->constBegin(); it != map->constEnd(); ++it)
            copy.insert(QString(it.key().constData(), it.key().size()), OwnBuffers(it.value()));
        return copy;
    }
    if (const auto list = PlistArray(value))
    {
        QVariantList copy;
        for (const QVariant& item : *list)
            copy.append(OwnBuffers(item));
        return copy;
    }
    if (value.typeId() == QMetaType::QString)
    {
        const QString text = value.toString();
        return QString(text.constData(), text.size());
    }
    return value;
}

TEST(BinaryPropertyList, TextsSharingStorageAreWrittenAsTextsOfTheirOwn)
{
    // Keys and values that share one buffer (the same text everywhere, prefixes of one another,
    // views starting inside another) and far more distinct texts than are found by place: the
    // bytes are those of the same value with every text copied apart.
    static const char16_t kChars[] = u"MacroActionTypeInsertTextTriggersActionsNameUIDMacroActionTypeX";
    const qsizetype length = qsizetype(std::size(kChars) - 1);
    const QString whole = QString::fromRawData(reinterpret_cast<const QChar*>(kChars), length);
    std::mt19937_64 random(141);
    QVariantList root;
    for (int i = 0; i < 20000; ++i)
    {
        const qsizetype from = qsizetype(random() % 8);
        const qsizetype size = qsizetype(random() % uint64_t(length - from));
        const QString view = QString::fromRawData(reinterpret_cast<const QChar*>(kChars) + from, size);
        QVariantMap item{{whole.left(15), view},
                         {QString::fromRawData(reinterpret_cast<const QChar*>(kChars), 1 + i % 20), i % 3},
                         {QStringLiteral("Name"), QStringLiteral("Macro %1").arg(i % 5000)}};
        if (i % 7 == 0)
            item.insert(view.isEmpty() ? QStringLiteral("empty") : view, whole);
        root.append(item);
    }
    const auto shared = XBinaryPropertyList::Write(root);
    const auto apart = XBinaryPropertyList::Write(OwnBuffers(root));
    ASSERT_TRUE(shared);
    ASSERT_TRUE(apart);
    EXPECT_EQ(*shared, *apart);
    const auto back = PlistFromData(*shared);
    ASSERT_TRUE(back);
    EXPECT_TRUE(PlistEqual(*back, root));
}
