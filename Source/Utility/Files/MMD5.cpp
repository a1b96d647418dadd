#include "Utility/Files/MMD5.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>

#include "Utility/Files/LibCrypto.h"

// Named, not anonymous: the running digest's state, a type with linkage, holds these.
namespace MMD5Internals
{
struct ContextDeleter
{
    const LibCrypto* crypto;
    void operator()(EVP_MD_CTX* context) const { crypto->MD_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_MD_CTX, ContextDeleter>;

Context NewContext(const LibCrypto& crypto)
{
    Context context(crypto.MD_CTX_new(), ContextDeleter{&crypto});
    if (context && crypto.DigestInit_ex(context.get(), crypto.md5(), nullptr) != 1)
        context.reset();
    return context;
}
} // namespace MMD5Internals
using namespace MMD5Internals;

MMD5::Digest::Digest(const void* bytes, unsigned length)
{
    // Without the library (its absence is logged) Qt's own MD5 gives the same digest.
    if (const LibCrypto* crypto = LibCrypto::Get())
    {
        unsigned size = 0;
        crypto->Digest(bytes, length, mBytes.data(), &size, crypto->md5(), nullptr);
        return;
    }
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(static_cast<const char*>(bytes), qsizetype(length)), QCryptographicHash::Md5);
    std::copy_n(reinterpret_cast<const uint8_t*>(digest.constData()),
                std::min<size_t>(mBytes.size(), size_t(digest.size())), mBytes.begin());
}

MMD5::Digest::Digest(const QByteArray& data) : Digest(data.constData(), static_cast<unsigned>(data.size()))
{
}

QString MMD5::Digest::GetString() const
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    QString result(32, Qt::Uninitialized);
    QChar* out = result.data();
    for (const uint8_t byte : mBytes)
    {
        *out++ = QLatin1Char(kHex[byte >> 4]);
        *out++ = QLatin1Char(kHex[byte & 15]);
    }
    return result;
}

struct MMD5::Running::State
{
    const LibCrypto* crypto = nullptr;
    Context context{nullptr, ContextDeleter{nullptr}};
    // Without the library Qt's own MD5 gives the same digest.
    QCryptographicHash fallback{QCryptographicHash::Md5};
};

MMD5::Running::Running() : mState(std::make_unique<State>())
{
    mState->crypto = LibCrypto::Get();
    if (mState->crypto)
        mState->context = NewContext(*mState->crypto);
}

MMD5::Running::~Running() = default;

void MMD5::Running::Append(const void* bytes, size_t length)
{
    if (mState->context)
        mState->crypto->DigestUpdate(mState->context.get(), bytes, length);
    else
        mState->fallback.addData(QByteArrayView(static_cast<const char*>(bytes), qsizetype(length)));
}

QString MMD5::Running::Finish()
{
    if (!mState->context)
        return QString::fromLatin1(mState->fallback.result().toHex().toUpper());
    std::array<uint8_t, 16> bytes{};
    unsigned size = 0;
    mState->crypto->DigestFinal_ex(mState->context.get(), bytes.data(), &size);
    mState->context.reset();
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes.data()), 16).toHex().toUpper());
}

QString MMD5::SimpleGetString(const void* bytes, unsigned length)
{
    return Digest(bytes, length).GetString();
}

QString MMD5::SimpleGetString(const QByteArray& data)
{
    return Digest(data).GetString();
}

std::optional<QString> MMD5::SimpleGetFile(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd == -1)
        return std::nullopt;
    const LibCrypto* crypto = LibCrypto::Get();
    if (!crypto)
    {
        ::close(fd);
        QFile file(path);
        QCryptographicHash hash(QCryptographicHash::Md5);
        if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
            return std::nullopt;
        return QString::fromLatin1(hash.result().toHex().toUpper());
    }
    Context context = NewContext(*crypto);
    bool ok = context != nullptr;
    std::unique_ptr<char[]> buffer(new char[65536]);
    while (ok)
    {
        const ssize_t got = ::read(fd, buffer.get(), 65536);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            ok = false;
        else if (got == 0)
            break;
        else
            ok = crypto->DigestUpdate(context.get(), buffer.get(), static_cast<size_t>(got)) == 1;
    }
    ::close(fd);
    if (!ok)
        return std::nullopt;
    std::array<uint8_t, 16> bytes{};
    unsigned size = 0;
    if (crypto->DigestFinal_ex(context.get(), bytes.data(), &size) != 1)
        return std::nullopt;
    static constexpr char kHex[] = "0123456789ABCDEF";
    QString result;
    result.reserve(32);
    for (const uint8_t byte : bytes)
    {
        result += QLatin1Char(kHex[byte >> 4]);
        result += QLatin1Char(kHex[byte & 15]);
    }
    return result;
}
