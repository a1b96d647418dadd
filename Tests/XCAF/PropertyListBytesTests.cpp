// The exact bytes both writers produce for values at the edges of the format. Stored files, the
// editor's clipboard and peers rely on these bytes, so a faster writer must produce the same
// ones: the expected texts here were taken from the writer as it was before any such change.
#include <cmath>
#include <limits>
#include <string>

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

#include <gtest/gtest.h>

#include "XCAF/XPropertyList.h"

namespace
{

QDateTime BytesCaseDate(qint64 msecsSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::UTC);
}

QByteArray BytesCaseBlob(int length)
{
    QByteArray blob(length, '\0');
    for (int i = 0; i < length; ++i)
        blob[i] = char((i * 37 + 11) & 0xFF);
    return blob;
}

// `value` inside `levels` single-entry arrays, so that it sits that deep in the text.
QVariant BytesCaseNested(QVariant value, int levels)
{
    for (int i = 0; i < levels; ++i)
        value = QVariantList{value};
    return value;
}

// Bytes as a C string literal, so that a mismatch shows what was written in a form that can be
// read (and compared by eye) at once.
std::string BytesCaseLiteral(const QByteArray& bytes)
{
    std::string out = "\"";
    static const char kHex[] = "0123456789ABCDEF";
    bool lastWasHex = false;
    for (const char c : bytes)
    {
        const auto u = static_cast<unsigned char>(c);
        const bool hexDigit = std::isxdigit(u) != 0;
        if (u == '\n')
            out += "\\n\"\n\"";
        else if (u == '\t')
            out += "\\t";
        else if (u == '"' || u == '\\')
            out += std::string("\\") + char(u);
        else if (u < 0x20 || u >= 0x7F || (lastWasHex && hexDigit))
        {
            if (u >= 0x20 && u < 0x7F)
                out += "\"\"" + std::string(1, char(u));
            else
            {
                out += "\\x";
                out += kHex[u >> 4];
                out += kHex[u & 15];
                lastWasHex = true;
                continue;
            }
        }
        else
            out += char(u);
        lastWasHex = false;
    }
    return out + "\"";
}

struct BytesCase
{
    const char* name;
    QVariant value;
    QByteArray xml;    // the XML text after the header line, the doctype and <plist version="1.0">
    QByteArray binary; // the whole binary form
};

QByteArray BytesCaseXML(const QByteArray& body)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                      "<plist version=\"1.0\">\n") +
           body + QByteArray("</plist>\n");
}

template <size_t N> QByteArray BytesCaseRaw(const char (&bytes)[N])
{
    return QByteArray(bytes, qsizetype(N - 1));
}

} // namespace

TEST(PropertyListBytes, BothWritersKeepTheirBytesForEdgeValues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QString nonBMP = QStringLiteral("\U0001F600 \U0001D11E \u4E2D\u6587 e\u0301 \uFFFD\uFFFF");
    const BytesCase cases[] = {
        {"nested empty containers",
         QVariantMap{{"a", QVariantMap{}},
                     {"b", QVariantList{}},
                     {"c", QVariantList{QVariantList{}, QVariantMap{}, QStringList{}}},
                     {"d", QVariantMap{{"e", QVariantMap{{"f", QVariantList{}}}}}}},
         "<dict>\n"
         "\t<key>a</key>\n"
         "\t<dict/>\n"
         "\t<key>b</key>\n"
         "\t<array/>\n"
         "\t<key>c</key>\n"
         "\t<array>\n"
         "\t\t<array/>\n"
         "\t\t<dict/>\n"
         "\t\t<array/>\n"
         "\t</array>\n"
         "\t<key>d</key>\n"
         "\t<dict>\n"
         "\t\t<key>e</key>\n"
         "\t\t<dict>\n"
         "\t\t\t<key>f</key>\n"
         "\t\t\t<array/>\n"
         "\t\t</dict>\n"
         "\t</dict>\n"
         "</dict>\n",
         BytesCaseRaw("bplist00QaQbQcQdQeQf\xD0\xA0\xA0\xD0\xA0\xA3\x07\x08\t\xA0\xD1\x0E\x0F\xD1\x0C\x0D\xD4\x01\x03\x05\n"
         "\x02\x04\x06\x0B$\x08\x14\n"
         "\x15\x0C\x19\x16\x17\x18\x0E!\x10\x1E\x12\x1D\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x10\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00-")},
        {"every escape in texts and keys",
         QVariantMap{{QStringLiteral("<&>\r\"'"), QStringLiteral("a&b<c>d\re\"f'g\th\ni]]>&amp;")},
                     {QString(), QString()},
                     {QStringLiteral("tab\there"), QStringLiteral("\r\n\r")}},
         "<dict>\n"
         "\t<key></key>\n"
         "\t<string></string>\n"
         "\t<key>&lt;&amp;&gt;&#13;\"'</key>\n"
         "\t<string>a&amp;b&lt;c&gt;d&#13;e\"f'g\th\n"
         "i]]&gt;&amp;amp;</string>\n"
         "\t<key>tab\there</key>\n"
         "\t<string>&#13;\n"
         "&#13;</string>\n"
         "</dict>\n",
         BytesCaseRaw("bplist00PV<&>\x0D\"'_\x10\x19""a&b<c>d\x0D""e\"f'g\th\n"
         "i]]>&amp;Xtab\thereS\x0D\n"
         "\x0D\xD3\x01\x02\x04\x01\x03\x05""9\x08\t\x10,5\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x06\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00@")},
        {"non-BMP and other non-ASCII text",
         QVariantMap{{nonBMP, nonBMP}, {QStringLiteral("Gr\u00FC\u00DFe"), QStringList{nonBMP, QStringLiteral("x")}}},
         "<dict>\n"
         "\t<key>Gr\xC3\xBC\xC3\x9F""e</key>\n"
         "\t<array>\n"
         "\t\t<string>\xF0\x9F\x98\x80 \xF0\x9D\x84\x9E \xE4\xB8\xAD\xE6\x96\x87 e\xCC\x81 \xEF\xBF\xBD\xEF\xBF\xBF</string>\n"
         "\t\t<string>x</string>\n"
         "\t</array>\n"
         "\t<key>\xF0\x9F\x98\x80 \xF0\x9D\x84\x9E \xE4\xB8\xAD\xE6\x96\x87 e\xCC\x81 \xEF\xBF\xBD\xEF\xBF\xBF</key>\n"
         "\t<string>\xF0\x9F\x98\x80 \xF0\x9D\x84\x9E \xE4\xB8\xAD\xE6\x96\x87 e\xCC\x81 \xEF\xBF\xBD\xEF\xBF\xBF</string>\n"
         "</dict>\n",
         BytesCaseRaw("bplist00e\x00G\x00r\x00\xFC\x00\xDF\x00""en\xD8=\xDE\x00\x00 \xD8""4\xDD\x1E\x00 N-e\x87\x00 \x00""e\x03\x01\x00 \xFF\xFD\xFF\xFFQx\xA2\x03\x04\xD2\x01\x03\x02\x03""5\x08""2\x13""0\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x05\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00:")},
        {"lone surrogates", QVariantList{QString(QChar(0xD800)) + QStringLiteral("a"), QStringLiteral("b") + QChar(0xDC00)},
         "<array>\n"
         "\t<string>?a</string>\n"
         "\t<string>b?</string>\n"
         "</array>\n",
         BytesCaseRaw("bplist00b\xD8\x00\x00""ab\x00""b\xDC\x00\xA2\x01\x02\x12\x08\x0D\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x15")},
        {"key order of the map",
         QVariantMap{{QStringLiteral("b"), 1},
                     {QStringLiteral("a"), 2},
                     {QStringLiteral("B"), 3},
                     {QStringLiteral("\u00E9"), 4},
                     {QStringLiteral("\U0001F600"), 5},
                     {QStringLiteral("\uFFFF"), 6},
                     {QStringLiteral("a "), 7},
                     {QStringLiteral("10"), 8},
                     {QStringLiteral("9"), 9}},
         "<dict>\n"
         "\t<key>10</key>\n"
         "\t<integer>8</integer>\n"
         "\t<key>9</key>\n"
         "\t<integer>9</integer>\n"
         "\t<key>B</key>\n"
         "\t<integer>3</integer>\n"
         "\t<key>a</key>\n"
         "\t<integer>2</integer>\n"
         "\t<key>a </key>\n"
         "\t<integer>7</integer>\n"
         "\t<key>b</key>\n"
         "\t<integer>1</integer>\n"
         "\t<key>\xC3\xA9</key>\n"
         "\t<integer>4</integer>\n"
         "\t<key>\xF0\x9F\x98\x80</key>\n"
         "\t<integer>5</integer>\n"
         "\t<key>\xEF\xBF\xBF</key>\n"
         "\t<integer>6</integer>\n"
         "</dict>\n",
         BytesCaseRaw("bplist00R10\x10\x08Q9\x10\tQB\x10\x03Qa\x10\x02Ra \x10\x07Qb\x10\x01""a\x00\xE9\x10\x04""b\xD8=\xDE\x00\x10\x05""a\xFF\xFF\x10\x06\xD9\x01\x03\x05\x07\t\x0B\x0D\x0F\x11\x02\x04\x06\x08\n"
         "\x0C\x0E\x10\x12""3\x08\x0B\x0D\x0F\x11\x13\x15\x17\x19\x1C\x1E \"%',.1\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x13\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00""F")},
        {"integers at the limits",
         QVariantList{QVariant(std::numeric_limits<qint64>::min()), QVariant(std::numeric_limits<qint64>::max()),
                      QVariant(qint64(-1)), QVariant(qint64(0)), QVariant(std::numeric_limits<quint64>::max()),
                      QVariant(quint64(9223372036854775808ULL)), QVariant(std::numeric_limits<int>::min()),
                      QVariant(std::numeric_limits<unsigned>::max()), QVariant(qint64(255)), QVariant(qint64(256)),
                      QVariant(qint64(65535)), QVariant(qint64(65536)), QVariant(qint64(4294967296LL)),
                      QVariant(qint64(-255))},
         "<array>\n"
         "\t<integer>-9223372036854775808</integer>\n"
         "\t<integer>9223372036854775807</integer>\n"
         "\t<integer>-1</integer>\n"
         "\t<integer>0</integer>\n"
         "\t<integer>-1</integer>\n"
         "\t<integer>-9223372036854775808</integer>\n"
         "\t<integer>-2147483648</integer>\n"
         "\t<integer>4294967295</integer>\n"
         "\t<integer>255</integer>\n"
         "\t<integer>256</integer>\n"
         "\t<integer>65535</integer>\n"
         "\t<integer>65536</integer>\n"
         "\t<integer>4294967296</integer>\n"
         "\t<integer>-255</integer>\n"
         "</array>\n",
         BytesCaseRaw("bplist00\x13\x80\x00\x00\x00\x00\x00\x00\x00\x13\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x13\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x10\x00\x13\xFF\xFF\xFF\xFF\x80\x00\x00\x00\x12\xFF\xFF\xFF\xFF\x10\xFF\x11\x01\x00\x11\xFF\xFF\x12\x00\x01\x00\x00\x13\x00\x00\x00\x01\x00\x00\x00\x00\x13\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01\xAE\x01\x02\x03\x04\x03\x01\x05\x06\x07\x08\t\n"
         "\x0B\x0CR\x08\x11\x1A#%.358;@I\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x0D\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00""a")},
        {"reals",
         QVariantList{QVariant(0.0), QVariant(-0.0), QVariant(1.0), QVariant(-100.0), QVariant(0.1), QVariant(1e300),
                      QVariant(-1.25e-300), QVariant(1.5e-7), QVariant(123456789012345678.0), QVariant(1e16),
                      QVariant(1e21), QVariant(5e-324), QVariant(std::numeric_limits<double>::max()), QVariant(nan),
                      QVariant(inf), QVariant(-inf), QVariant(0.1f), QVariant(1.0 / 3.0), QVariant(2.5e-5)},
         "<array>\n"
         "\t<real>0.0</real>\n"
         "\t<real>0.0</real>\n"
         "\t<real>1</real>\n"
         "\t<real>-100</real>\n"
         "\t<real>0.10000000000000001</real>\n"
         "\t<real>1.0000000000000001e+300</real>\n"
         "\t<real>-1.25e-300</real>\n"
         "\t<real>1.4999999999999999e-07</real>\n"
         "\t<real>1.2345678901234568e+17</real>\n"
         "\t<real>10000000000000000</real>\n"
         "\t<real>1e+21</real>\n"
         "\t<real>4.9406564584124654e-324</real>\n"
         "\t<real>1.7976931348623157e+308</real>\n"
         "\t<real>nan</real>\n"
         "\t<real>+infinity</real>\n"
         "\t<real>-infinity</real>\n"
         "\t<real>0.10000000149011612</real>\n"
         "\t<real>0.33333333333333331</real>\n"
         "\t<real>2.5000000000000001e-05</real>\n"
         "</array>\n",
         BytesCaseRaw("bplist00#\x00\x00\x00\x00\x00\x00\x00\x00#\x80\x00\x00\x00\x00\x00\x00\x00#?\xF0\x00\x00\x00\x00\x00\x00#\xC0Y\x00\x00\x00\x00\x00\x00#?\xB9\x99\x99\x99\x99\x99\x9A#~7\xE4<\x88\x00u\x9C#\x81\xAA\xC9\xA7\xB3\xB7""0/#>\x84!\xF5\xF4\x0D\x83v#C{i\xB4\xBA""c\x0F""5#CA\xC3y7\xE0\x80\x00#DK\x1A\xE4\xD6\xE2\xEFP#\x00\x00\x00\x00\x00\x00\x00\x01#\x7F\xEF\xFF\xFF\xFF\xFF\xFF\xFF#\x7F\xF8\x00\x00\x00\x00\x00\x00#\x7F\xF0\x00\x00\x00\x00\x00\x00#\xFF\xF0\x00\x00\x00\x00\x00\x00#?\xB9\x99\x99\xA0\x00\x00\x00#?\xD5UUUUUU#>\xFA""6\xE2\xEB\x1C""C-\xAF\x10\x13\x01\x02\x03\x04\x05\x06\x07\x08\t\n"
         "\x0B\x0C\x0D\x0E\x0F\x10\x11\x12\x13\xB3\x08\x11\x1A#,5>GPYbkt}\x86\x8F\x98\xA1\xAA\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x14\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xC9")},
        {"dates",
         QVariantList{BytesCaseDate(978307200000LL), BytesCaseDate(978307199500LL), BytesCaseDate(978307200999LL),
                      BytesCaseDate(0), BytesCaseDate(1709164800000LL), BytesCaseDate(951782400000LL),
                      BytesCaseDate(-2208988800000LL), BytesCaseDate(4102444800000LL), BytesCaseDate(-1LL),
                      BytesCaseDate(1700000000123LL)},
         "<array>\n"
         "\t<date>2001-01-01T00:00:00Z</date>\n"
         "\t<date>2001-01-01T00:00:00Z</date>\n"
         "\t<date>2001-01-01T00:00:00Z</date>\n"
         "\t<date>1970-01-01T00:00:00Z</date>\n"
         "\t<date>2024-02-29T00:00:00Z</date>\n"
         "\t<date>2000-02-29T00:00:00Z</date>\n"
         "\t<date>1932-12-13T20:45:53Z</date>\n"
         "\t<date>2069-01-19T03:14:07Z</date>\n"
         "\t<date>1970-01-01T00:00:00Z</date>\n"
         "\t<date>2023-11-14T22:13:20Z</date>\n"
         "</array>\n",
         BytesCaseRaw("bplist003\x00\x00\x00\x00\x00\x00\x00\x00""3\xBF\xE0\x00\x00\x00\x00\x00\x00""3?\xEF\xF7\xCE\xD9\x16\x87+3\xC1\xCD'\xE4@\x00\x00\x00""3A\xC5\xC8\x00@\x00\x00\x00""3\xC1yK\xC8\x00\x00\x00\x00""3\xC1\xE7\xBFH\xE0\x00\x00\x00""3A\xE7""F\xD1\xD0\x00\x00\x00""3\xC1\xCD'\xE4@\x00 \xC5""3A\xC5\x82\x14@\x0F\xBEw\xAA\x01\x02\x03\x04\x05\x06\x07\x08\t\n"
         "b\x08\x11\x1A#,5>GPY\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x0B\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00m")},
        {"data of several lengths",
         QVariantList{BytesCaseBlob(0), BytesCaseBlob(1), BytesCaseBlob(2), BytesCaseBlob(3), BytesCaseBlob(4),
                      BytesCaseBlob(56), BytesCaseBlob(57), BytesCaseBlob(58), BytesCaseBlob(100), BytesCaseBlob(300)},
         "<array>\n"
         "\t<data>\n"
         "\t</data>\n"
         "\t<data>\n"
         "\tCw==\n"
         "\t</data>\n"
         "\t<data>\n"
         "\tCzA=\n"
         "\t</data>\n"
         "\t<data>\n"
         "\tCzBV\n"
         "\t</data>\n"
         "\t<data>\n"
         "\tCzBVeg==\n"
         "\t</data>\n"
         "\t<data>\n"
         "\tCzBVep/E6Q4zWH2ix+wRNluApcrvFDleg6jN8hc8YYar0PUaP2SJrtP4HUJnjLHW+yBF\n"
         "\tao+02f4=\n"
         "\t</data>\n"
         "\t<data>\n"
         "\tCzBVep/E6Q4zWH2ix+wRNluApcrvFDleg6jN8hc8YYar0PUaP2SJrtP4HUJnjLHW+yBF\n"
         "\tao+02f4j\n"
         "\t</data>\n"
         "\t<data>\n"
         "\tCzBVep/E6Q4zWH2ix+wRNluApcrvFDleg6jN8hc8YYar0PUaP2SJrtP4HUJnjLHW+yBF\n"
         "\tao+02f4jSA==\n"
         "\t</data>\n"
         "\t<data>\n"
         "\tCzBVep/E6Q4zWH2ix+wRNluApcrvFDleg6jN8hc8YYar0PUaP2SJrtP4HUJnjLHW+yBF\n"
         "\tao+02f4jSG2St9wBJktwlbrfBClOc5i94gcsUXabwOUKL1R5nsPoDTJXfKHG6xA1Wg==\n"
         "\t</data>\n"
         "\t<data>\n"
         "\tCzBVep/E6Q4zWH2ix+wRNluApcrvFDleg6jN8hc8YYar0PUaP2SJrtP4HUJnjLHW+yBF\n"
         "\tao+02f4jSG2St9wBJktwlbrfBClOc5i94gcsUXabwOUKL1R5nsPoDTJXfKHG6xA1Wn+k\n"
         "\tye4TOF2Cp8zxFjtgharP9Bk+Y4it0vccQWaLsNX6H0RpjrPY/SJHbJG22wAlSm+Uud4D\n"
         "\tKE1yl7zhBitQdZq/5AkuU3idwucMMVZ7oMXqDzRZfqPI7RI3XIGmy/AVOl+Eqc7zGD1i\n"
         "\th6zR9htAZYqv1PkeQ2iNstf8IUZrkLXa/yRJbpO43QInTHGWu+AFKk90mb7jCC1Sd5zB\n"
         "\t5gswVXqfxOkOM1h9osfsETZbgKXK7xQ5XoOozfIXPGGGq9D1Gj9kia7T+B1C\n"
         "\t</data>\n"
         "</array>\n",
         BytesCaseRaw("bplist00@A\x0B""B\x0B""0C\x0B""0UD\x0B""0UzO\x10""8\x0B""0Uz\x9F\xC4\xE9\x0E""3X}\xA2\xC7\xEC\x11""6[\x80\xA5\xCA\xEF\x14""9^\x83\xA8\xCD\xF2\x17<a\x86\xAB\xD0\xF5\x1A?d\x89\xAE\xD3\xF8\x1D""Bg\x8C\xB1\xD6\xFB Ej\x8F\xB4\xD9\xFEO\x10""9\x0B""0Uz\x9F\xC4\xE9\x0E""3X}\xA2\xC7\xEC\x11""6[\x80\xA5\xCA\xEF\x14""9^\x83\xA8\xCD\xF2\x17<a\x86\xAB\xD0\xF5\x1A?d\x89\xAE\xD3\xF8\x1D""Bg\x8C\xB1\xD6\xFB Ej\x8F\xB4\xD9\xFE#O\x10:\x0B""0Uz\x9F\xC4\xE9\x0E""3X}\xA2\xC7\xEC\x11""6[\x80\xA5\xCA\xEF\x14""9^\x83\xA8\xCD\xF2\x17<a\x86\xAB\xD0\xF5\x1A?d\x89\xAE\xD3\xF8\x1D""Bg\x8C\xB1\xD6\xFB Ej\x8F\xB4\xD9\xFE#HO\x10""d\x0B""0Uz\x9F\xC4\xE9\x0E""3X}\xA2\xC7\xEC\x11""6[\x80\xA5\xCA\xEF\x14""9^\x83\xA8\xCD\xF2\x17<a\x86\xAB\xD0\xF5\x1A?d\x89\xAE\xD3\xF8\x1D""Bg\x8C\xB1\xD6\xFB Ej\x8F\xB4\xD9\xFE#Hm\x92\xB7\xDC\x01&Kp\x95\xBA\xDF\x04)Ns\x98\xBD\xE2\x07,Qv\x9B\xC0\xE5\n"
         "/Ty\x9E\xC3\xE8\x0D""2W|\xA1\xC6\xEB\x10""5ZO\x11\x01,\x0B""0Uz\x9F\xC4\xE9\x0E""3X}\xA2\xC7\xEC\x11""6[\x80\xA5\xCA\xEF\x14""9^\x83\xA8\xCD\xF2\x17<a\x86\xAB\xD0\xF5\x1A?d\x89\xAE\xD3\xF8\x1D""Bg\x8C\xB1\xD6\xFB Ej\x8F\xB4\xD9\xFE#Hm\x92\xB7\xDC\x01&Kp\x95\xBA\xDF\x04)Ns\x98\xBD\xE2\x07,Qv\x9B\xC0\xE5\n"
         "/Ty\x9E\xC3\xE8\x0D""2W|\xA1\xC6\xEB\x10""5Z\x7F\xA4\xC9\xEE\x13""8]\x82\xA7\xCC\xF1\x16;`\x85\xAA\xCF\xF4\x19>c\x88\xAD\xD2\xF7\x1C""Af\x8B\xB0\xD5\xFA\x1F""Di\x8E\xB3\xD8\xFD\"Gl\x91\xB6\xDB\x00%Jo\x94\xB9\xDE\x03(Mr\x97\xBC\xE1\x06+Pu\x9A\xBF\xE4\t.Sx\x9D\xC2\xE7\x0C""1V{\xA0\xC5\xEA\x0F""4Y~\xA3\xC8\xED\x12""7\\\x81\xA6\xCB\xF0\x15:_\x84\xA9\xCE\xF3\x18=b\x87\xAC\xD1\xF6\x1B@e\x8A\xAF\xD4\xF9\x1E""Ch\x8D\xB2\xD7\xFC!Fk\x90\xB5\xDA\xFF$In\x93\xB8\xDD\x02'Lq\x96\xBB\xE0\x05*Ot\x99\xBE\xE3\x08-Rw\x9C\xC1\xE6\x0B""0Uz\x9F\xC4\xE9\x0E""3X}\xA2\xC7\xEC\x11""6[\x80\xA5\xCA\xEF\x14""9^\x83\xA8\xCD\xF2\x17<a\x86\xAB\xD0\xF5\x1A?d\x89\xAE\xD3\xF8\x1D""B\xAA\x01\x02\x03\x04\x05\x06\x07\x08\t\n"
         "\x02""b\x00\x08\x00\t\x00\x0B\x00\x0E\x00\x12\x00\x17\x00R\x00\x8E\x00\xCB\x01""2\x00\x00\x00\x00\x00\x00\x02\x01\x00\x00\x00\x00\x00\x00\x00\x0B\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02m")},
        {"data and texts deeper than the indentation cap",
         BytesCaseNested(QVariantList{BytesCaseBlob(40), QStringLiteral("deep"), QVariantMap{{"k", BytesCaseBlob(10)}}}, 10),
         "<array>\n"
         "\t<array>\n"
         "\t\t<array>\n"
         "\t\t\t<array>\n"
         "\t\t\t\t<array>\n"
         "\t\t\t\t\t<array>\n"
         "\t\t\t\t\t\t<array>\n"
         "\t\t\t\t\t\t\t<array>\n"
         "\t\t\t\t\t\t\t\t<array>\n"
         "\t\t\t\t\t\t\t\t\t<array>\n"
         "\t\t\t\t\t\t\t\t\t\t<array>\n"
         "\t\t\t\t\t\t\t\t\t\t\t<data>\n"
         "\t\t\t\t\t\t\t\tCzBVep/E6Q4z\n"
         "\t\t\t\t\t\t\t\tWH2ix+wRNluA\n"
         "\t\t\t\t\t\t\t\tpcrvFDleg6jN\n"
         "\t\t\t\t\t\t\t\t8hc8YYar0PUa\n"
         "\t\t\t\t\t\t\t\tP2SJrg==\n"
         "\t\t\t\t\t\t\t\t\t\t\t</data>\n"
         "\t\t\t\t\t\t\t\t\t\t\t<string>deep</string>\n"
         "\t\t\t\t\t\t\t\t\t\t\t<dict>\n"
         "\t\t\t\t\t\t\t\t\t\t\t\t<key>k</key>\n"
         "\t\t\t\t\t\t\t\t\t\t\t\t<data>\n"
         "\t\t\t\t\t\t\t\tCzBVep/E6Q4z\n"
         "\t\t\t\t\t\t\t\tWA==\n"
         "\t\t\t\t\t\t\t\t\t\t\t\t</data>\n"
         "\t\t\t\t\t\t\t\t\t\t\t</dict>\n"
         "\t\t\t\t\t\t\t\t\t\t</array>\n"
         "\t\t\t\t\t\t\t\t\t</array>\n"
         "\t\t\t\t\t\t\t\t</array>\n"
         "\t\t\t\t\t\t\t</array>\n"
         "\t\t\t\t\t\t</array>\n"
         "\t\t\t\t\t</array>\n"
         "\t\t\t\t</array>\n"
         "\t\t\t</array>\n"
         "\t\t</array>\n"
         "\t</array>\n"
         "</array>\n",
         BytesCaseRaw("bplist00O\x10(\x0B""0Uz\x9F\xC4\xE9\x0E""3X}\xA2\xC7\xEC\x11""6[\x80\xA5\xCA\xEF\x14""9^\x83\xA8\xCD\xF2\x17<a\x86\xAB\xD0\xF5\x1A?d\x89\xAETdeepQkJ\x0B""0Uz\x9F\xC4\xE9\x0E""3X\xD1\x0E\x0F\xA3\x0B\x0C\x0D\xA1\n"
         "\xA1\t\xA1\x08\xA1\x07\xA1\x06\xA1\x05\xA1\x04\xA1\x03\xA1\x02\xA1\x01^\\ZXVTRPNLH\x08""3E8:\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x10\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00`")},
        {"booleans, UIDs and the integer kinds",
         QVariantMap{{"yes", true},
                     {"no", false},
                     {"uid", QVariant::fromValue(PlistUID{42})},
                     {"bigUID", QVariant::fromValue(PlistUID{4294967296ULL})},
                     {"int", QVariant(int(-7))},
                     {"float", QVariant(float(2.5f))}},
         "<dict>\n"
         "\t<key>bigUID</key>\n"
         "\t<dict>\n"
         "\t\t<key>CF$UID</key>\n"
         "\t\t<integer>4294967296</integer>\n"
         "\t</dict>\n"
         "\t<key>float</key>\n"
         "\t<real>2.5</real>\n"
         "\t<key>int</key>\n"
         "\t<integer>-7</integer>\n"
         "\t<key>no</key>\n"
         "\t<false/>\n"
         "\t<key>uid</key>\n"
         "\t<dict>\n"
         "\t\t<key>CF$UID</key>\n"
         "\t\t<integer>42</integer>\n"
         "\t</dict>\n"
         "\t<key>yes</key>\n"
         "\t<true/>\n"
         "</dict>\n",
         BytesCaseRaw("bplist00VbigUID\x87\x00\x00\x00\x01\x00\x00\x00\x00Ufloat#@\x04\x00\x00\x00\x00\x00\x00Sint\x13\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xF9Rno\x08Suid\x80*Syes\t\xD6\x01\x03\x05\x07\t\x0B\x02\x04\x06\x08\n"
         "\x0C""C\x08\x0F\x18\x1E'+478<>B\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x0D\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00P")},
        {"dates around the reference date and the clamps, and UIDs past the signed range",
         QVariantList{BytesCaseDate(978307198500LL), BytesCaseDate(978307201500LL), BytesCaseDate(978307199999LL),
                      BytesCaseDate(-1169176447500LL), BytesCaseDate(-1169176448000LL), BytesCaseDate(3125791047999LL),
                      BytesCaseDate(3125791048000LL), BytesCaseDate(-62135596800000LL), BytesCaseDate(253402300799000LL),
                      QVariant::fromValue(PlistUID{9223372036854775809ULL}),
                      QVariant::fromValue(PlistUID{std::numeric_limits<uint64_t>::max()})},
         "<array>\n"
         "\t<date>2000-12-31T23:59:59Z</date>\n"
         "\t<date>2001-01-01T00:00:01Z</date>\n"
         "\t<date>2001-01-01T00:00:00Z</date>\n"
         "\t<date>1932-12-13T20:45:53Z</date>\n"
         "\t<date>1932-12-13T20:45:53Z</date>\n"
         "\t<date>2069-01-19T03:14:07Z</date>\n"
         "\t<date>2069-01-19T03:14:07Z</date>\n"
         "\t<date>1932-12-13T20:45:53Z</date>\n"
         "\t<date>2069-01-19T03:14:07Z</date>\n"
         "\t<dict>\n"
         "\t\t<key>CF$UID</key>\n"
         "\t\t<integer>-9223372036854775807</integer>\n"
         "\t</dict>\n"
         "\t<dict>\n"
         "\t\t<key>CF$UID</key>\n"
         "\t\t<integer>-1</integer>\n"
         "\t</dict>\n"
         "</array>\n",
         BytesCaseRaw("bplist003\xBF\xF8\x00\x00\x00\x00\x00\x00""3?\xF8\x00\x00\x00\x00\x00\x00""3\xBFPbM\xD2\xF1\xA9\xFC""3\xC1\xDF\xFF\xFF\xFF\xE0\x00\x00""3\xC1\xE0\x00\x00\x00\x00\x00\x00""3A\xE0\x00\x00\x18\xFF\xF7\xCF""3A\xE0\x00\x00\x19\x00\x00\x00""3\xC2-c\xC3\x7F\x00\x00\x00""3BMb\xD2<\x7F\x80\x00\x87\x80\x00\x00\x00\x00\x00\x00\x01\x87\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xAB\x01\x02\x03\x04\x05\x06\x07\x08\t\n"
         "\x0Bk\x08\x11\x1A#,5>GPYb\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x0C\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00w")},
        {"runs of surrogates and negative specials",
         QVariantMap{{QString(QChar(0xDC00)) + QChar(0xD800) + QChar(0xD800) + QChar(0xDC00) + QChar(0xDBFF) + QChar(0xDFFF),
                      QVariantList{QVariant(-std::numeric_limits<double>::quiet_NaN()), QVariant(-0.0f),
                                   QVariant(-std::numeric_limits<float>::infinity()), QVariant(-1e-7)}},
                     {QString(QChar(0xD83D)), QString(QChar(0xDE00)) + QChar(0xD83D)}},
         "<dict>\n"
         "\t<key>?</key>\n"
         "\t<string>?\?</string>\n"
         "\t<key>??\xF0\x90\x80\x80\xF4\x8F\xBF\xBF</key>\n"
         "\t<array>\n"
         "\t\t<real>nan</real>\n"
         "\t\t<real>0.0</real>\n"
         "\t\t<real>-infinity</real>\n"
         "\t\t<real>-9.9999999999999995e-08</real>\n"
         "\t</array>\n"
         "</dict>\n",
         BytesCaseRaw("bplist00a\xD8=b\xDE\x00\xD8=f\xDC\x00\xD8\x00\xD8\x00\xDC\x00\xDB\xFF\xDF\xFF#\xFF\xF8\x00\x00\x00\x00\x00\x00#\x80\x00\x00\x00\x00\x00\x00\x00#\xFF\xF0\x00\x00\x00\x00\x00\x00#\xBEz\xD7\xF2\x9A\xBC\xAFH\xA4\x05\x06\x07\x08\xD2\x01\x03\x02\x04""F\x08\x0B\x10""A\x1D&/8\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\t\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00K")},
        {"a text alone", QStringLiteral("top & level"), "<string>top &amp; level</string>\n",
         BytesCaseRaw("bplist00[top & level\x08\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x14")},
        {"an integer alone", QVariant(qint64(12)), "<integer>12</integer>\n",
         BytesCaseRaw("bplist00\x10\x0C\x08\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\n")},
        {"repeated values", QVariantList{QStringLiteral("same"), QStringLiteral("same"), QVariant(qint64(3)), QVariant(qint64(3)),
                                         BytesCaseBlob(5), BytesCaseBlob(5), 3.0},
         "<array>\n"
         "\t<string>same</string>\n"
         "\t<string>same</string>\n"
         "\t<integer>3</integer>\n"
         "\t<integer>3</integer>\n"
         "\t<data>\n"
         "\tCzBVep8=\n"
         "\t</data>\n"
         "\t<data>\n"
         "\tCzBVep8=\n"
         "\t</data>\n"
         "\t<real>3</real>\n"
         "</array>\n",
         BytesCaseRaw("bplist00Tsame\x10\x03""E\x0B""0Uz\x9F#@\x08\x00\x00\x00\x00\x00\x00\xA7\x01\x01\x02\x02\x03\x03\x04\x1E\x08\x0D\x0F\x15\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x05\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00&")},
    };
    for (const BytesCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QVResult<QByteArray> xml = PlistToData(c.value, PlistFormat::XML);
        ASSERT_TRUE(xml) << xml.error().toStdString();
        const QByteArray around = BytesCaseXML(QByteArray());
        const qsizetype footer = qsizetype(sizeof "</plist>\n" - 1);
        const QByteArray body = xml->mid(around.size() - footer, xml->size() - around.size());
        EXPECT_TRUE(*xml == BytesCaseXML(c.xml)) << BytesCaseLiteral(body);
        const QVResult<QByteArray> binary = PlistToData(c.value, PlistFormat::Binary);
        ASSERT_TRUE(binary) << binary.error().toStdString();
        EXPECT_TRUE(*binary == c.binary) << "BytesCaseRaw(" << BytesCaseLiteral(*binary) << ")";
    }
}
