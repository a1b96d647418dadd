#include "Utility/Files/Base64.h"

#include <array>

namespace
{
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kGroupsPerLine = 18;

constexpr std::array<signed char, 256> MakeDecodeTable()
{
    std::array<signed char, 256> table{};
    for (auto& entry : table)
        entry = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    return table;
}
constexpr std::array<signed char, 256> kDecode = MakeDecodeTable();
} // namespace

QString qvr::stringWithBase64Data(const QByteArray& data)
{
    const qsizetype length = data.size();
    const qsizetype groups = (length + 2) / 3;
    const qsizetype characters = groups * 4;
    QByteArray out;
    out.resize(characters + characters / 72 + 1);
    const auto* in = reinterpret_cast<const unsigned char*>(data.constData());
    char* o = out.data();
    int groupsOnLine = 0;
    qsizetype i = 0;
    for (; i + 3 <= length; i += 3)
    {
        const uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
        *o++ = kAlphabet[(v >> 18) & 63];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = kAlphabet[(v >> 6) & 63];
        *o++ = kAlphabet[v & 63];
        if (++groupsOnLine == kGroupsPerLine)
        {
            *o++ = '\n';
            groupsOnLine = 0;
        }
    }
    const qsizetype rest = length - i;
    if (rest > 0)
    {
        const uint32_t v = (uint32_t(in[i]) << 16) | (rest == 2 ? uint32_t(in[i + 1]) << 8 : 0);
        *o++ = kAlphabet[(v >> 18) & 63];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        *o++ = '=';
        if (++groupsOnLine == kGroupsPerLine)
            *o++ = '\n';
    }
    *o++ = '\n';
    out.truncate(o - out.constData());
    return QString::fromLatin1(out);
}

QByteArray Base64Decode(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    QByteArray out;
    out.resize(bytes.size() / 4 * 3 + 3);
    char* o = out.data();
    uint32_t accumulator = 0;
    int count = 0;
    for (const char c : bytes)
    {
        const int value = kDecode[static_cast<unsigned char>(c)];
        if (value < 0)
            continue;
        accumulator = (accumulator << 6) | static_cast<uint32_t>(value);
        if (++count == 4)
        {
            *o++ = static_cast<char>(accumulator >> 16);
            *o++ = static_cast<char>(accumulator >> 8);
            *o++ = static_cast<char>(accumulator);
            accumulator = 0;
            count = 0;
        }
    }
    if (count == 2)
        *o++ = static_cast<char>(accumulator >> 4);
    else if (count == 3)
    {
        *o++ = static_cast<char>(accumulator >> 10);
        *o++ = static_cast<char>(accumulator >> 2);
    }
    out.truncate(o - out.constData());
    return out;
}
