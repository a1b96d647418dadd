// printf-style formatting with the platform's %@ directive, used by every log line, every
// localised format and every message.
//
// Directives: %@ %d %i %ld %lld %u %lu %llu %x %X %o %08X %f %.Nf %e %g %c %s %p %% with the
// usual flags, width and precision. %@ of a value gives its text; a number its digits, a
// boolean 1 or 0, a container a compact description. %s accepts C strings and QStrings.
#pragma once

#include <cstdint>
#include <string>

#include <QByteArray>
#include <QString>
#include <QVariant>

class QVFormatArg
{
public:
    enum class Kind
    {
        Signed,
        Unsigned,
        Real,
        CString,
        Text,
        Value,
        Pointer,
    };

    QVFormatArg(bool value) : mKind(Kind::Value), mValue(value) {}
    QVFormatArg(char value) : mKind(Kind::Signed), mSigned(value) {}
    QVFormatArg(int value) : mKind(Kind::Signed), mSigned(value) {}
    QVFormatArg(long value) : mKind(Kind::Signed), mSigned(value) {}
    QVFormatArg(long long value) : mKind(Kind::Signed), mSigned(value) {}
    QVFormatArg(unsigned value) : mKind(Kind::Unsigned), mUnsigned(value) {}
    QVFormatArg(unsigned long value) : mKind(Kind::Unsigned), mUnsigned(value) {}
    QVFormatArg(unsigned long long value) : mKind(Kind::Unsigned), mUnsigned(value) {}
    QVFormatArg(double value) : mKind(Kind::Real), mReal(value) {}
    QVFormatArg(float value) : mKind(Kind::Real), mReal(value) {}
    QVFormatArg(const char* value) : mKind(Kind::CString), mCString(value) {}
    QVFormatArg(const std::string& value) : mKind(Kind::Text), mText(QString::fromStdString(value)) {}
    QVFormatArg(const QString& value) : mKind(Kind::Text), mText(value) {}
    QVFormatArg(const QByteArray& value) : mKind(Kind::Value), mValue(value) {}
    QVFormatArg(const QVariant& value) : mKind(Kind::Value), mValue(value) {}
    QVFormatArg(const void* value) : mKind(Kind::Pointer), mPointer(value) {}
    QVFormatArg(std::nullptr_t) : mKind(Kind::Pointer), mPointer(nullptr) {}

    Kind kind() const { return mKind; }
    long long AsSigned() const;
    unsigned long long AsUnsigned() const;
    double AsReal() const;
    QString AsText() const;
    const void* AsPointer() const { return mPointer; }
    // About how long the argument's text is, to size the output once.
    qsizetype ExpectedLength() const { return mKind == Kind::Text ? mText.size() : 16; }

private:
    Kind mKind;
    long long mSigned = 0;
    unsigned long long mUnsigned = 0;
    double mReal = 0;
    const char* mCString = nullptr;
    const void* mPointer = nullptr;
    QString mText;
    QVariant mValue;
};

QString QVFormatArgs(const QString& format, const QVFormatArg* args, size_t count);

template <typename... Args>
QString QVFormat(const QString& format, const Args&... args)
{
    if constexpr (sizeof...(Args) == 0)
        return QVFormatArgs(format, nullptr, 0);
    else
    {
        const QVFormatArg list[] = {QVFormatArg(args)...};
        return QVFormatArgs(format, list, sizeof...(Args));
    }
}

template <typename... Args>
QString QVFormat(const char* format, const Args&... args)
{
    return QVFormat(QString::fromUtf8(format), args...);
}

// The text %@ gives for a value.
QString QVDescribeValue(const QVariant& value);
