#include "Utility/Text/QVRTFDContainer.h"

#include <cstring>

namespace
{

constexpr char kMagic[8] = {'Q', 'V', 'R', 'T', 'F', 'D', 0, 1};
const QString kTextEntry = QStringLiteral("TXT.rtf");

void AppendUInt32(QByteArray& out, quint32 value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out.append(bytes, 4);
}

void AppendEntry(QByteArray& out, const QString& name, const QByteArray& data)
{
    const QByteArray utf8 = name.toUtf8();
    AppendUInt32(out, quint32(utf8.size()));
    out.append(utf8);
    AppendUInt32(out, quint32(data.size()));
    out.append(data);
}

class Cursor
{
public:
    explicit Cursor(const QByteArray& data) : mData(data) {}

    bool ReadUInt32(quint32& value)
    {
        if (mData.size() - mPosition < 4)
            return false;
        const auto* p = reinterpret_cast<const uchar*>(mData.constData() + mPosition);
        value = quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
        mPosition += 4;
        return true;
    }
    bool ReadBytes(quint32 length, QByteArray& bytes)
    {
        if (qsizetype(length) > mData.size() - mPosition)
            return false;
        bytes = mData.mid(mPosition, length);
        mPosition += length;
        return true;
    }
    void Skip(qsizetype length) { mPosition += length; }

private:
    const QByteArray& mData;
    qsizetype mPosition = 0;
};

} // namespace

bool QVRTFDContainer::HasMagic(const QByteArray& data)
{
    return data.size() >= 8 && std::memcmp(data.constData(), kMagic, 8) == 0;
}

QByteArray QVRTFDContainer::Pack(const QByteArray& rtf, const QVRTFWriter::Attachments& attachments)
{
    QByteArray out;
    qsizetype size = 12 + rtf.size() + 16;
    for (const auto& [name, data] : attachments)
        size += 8 + name.size() * 3 + data.size();
    out.reserve(size);
    out.append(kMagic, 8);
    AppendUInt32(out, quint32(1 + attachments.size()));
    AppendEntry(out, kTextEntry, rtf);
    for (const auto& [name, data] : attachments)
        AppendEntry(out, name, data);
    return out;
}

QVResult<QVRTFDContainer::Contents> QVRTFDContainer::Unpack(const QByteArray& data)
{
    const QVFailure damaged(QStringLiteral("The RTFD data is damaged"));
    if (!HasMagic(data))
        return QVFailure(QStringLiteral("The data is not RTFD"));
    Cursor cursor(data);
    cursor.Skip(8);
    quint32 count = 0;
    if (!cursor.ReadUInt32(count) || count < 1 || count > quint32(kMaximumEntries))
        return damaged;
    Contents contents;
    for (quint32 i = 0; i < count; ++i)
    {
        quint32 nameLength = 0;
        quint32 dataLength = 0;
        QByteArray name;
        QByteArray bytes;
        if (!cursor.ReadUInt32(nameLength) || nameLength > quint32(kMaximumNameLength) ||
            !cursor.ReadBytes(nameLength, name) || !cursor.ReadUInt32(dataLength) ||
            !cursor.ReadBytes(dataLength, bytes))
            return damaged;
        const QString entry = QString::fromUtf8(name);
        if (i == 0)
        {
            if (entry != kTextEntry)
                return damaged;
            contents.rtf = bytes;
        }
        else
            contents.attachments[entry] = bytes;
    }
    return contents;
}
