#include "Utility/Files/ApplicationSignature.h"

#include <cerrno>
#include <memory>
#include <set>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QList>
#include <QVariant>

#include "Utility/Files/LibCrypto.h"
#include "XCAF/XBinaryPropertyList.h"

namespace
{
using Refusal = ApplicationSignature::Refusal;
using Step = ApplicationSignature::Step;

constexpr qsizetype kDigestSize = 32;
constexpr qsizetype kSignatureSize = 64;
constexpr qint64 kMaximumKeySize = 64 * 1024;

std::optional<Refusal> Refuse(Step step, int status, const QString& reason)
{
    return Refusal{step, status, reason};
}

// Splits a relative path into its components; empty when any component is unsafe.
QList<QByteArray> SafeComponents(const QByteArray& path)
{
    if (path.isEmpty() || path.size() > ApplicationSignature::kMaximumPathLength || path.startsWith('/') ||
        path.contains('\0'))
        return {};
    const QList<QByteArray> parts = path.split('/');
    if (parts.size() > ApplicationSignature::kMaximumDepth)
        return {};
    for (const QByteArray& part : parts)
        if (part.isEmpty() || part == "." || part == "..")
            return {};
    return parts;
}

QByteArray Join(const QList<QByteArray>& parts, qsizetype count)
{
    QByteArray joined;
    for (qsizetype i = 0; i < count; ++i)
    {
        if (i)
            joined += '/';
        joined += parts[i];
    }
    return joined;
}

bool LinkStaysInside(const ApplicationSignature::Manifest& manifest, const QByteArray& linkPath,
                     const QByteArray& target)
{
    if (target.isEmpty() || target.size() > ApplicationSignature::kMaximumPathLength || target.startsWith('/') ||
        target.contains('\0'))
        return false;
    QList<QByteArray> resolved = linkPath.split('/');
    resolved.removeLast();
    const QList<QByteArray> steps = target.split('/');
    for (qsizetype i = 0; i < steps.size(); ++i)
    {
        const QByteArray& step = steps[i];
        if (step.isEmpty() || step == ".")
            continue;
        if (step == "..")
        {
            if (resolved.isEmpty())
                return false;
            resolved.removeLast();
            continue;
        }
        resolved.append(step);
        const bool last = i == steps.size() - 1;
        if (!last)
        {
            const auto found = manifest.find(Join(resolved, resolved.size()));
            if (found != manifest.end() && found->second.link)
                return false;
        }
    }
    return true;
}

class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : mFD(fd) {}
    ~Descriptor()
    {
        if (mFD >= 0)
            ::close(mFD);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return mFD; }
    void reset(int fd)
    {
        if (mFD >= 0)
            ::close(mFD);
        mFD = fd;
    }
    int release()
    {
        const int fd = mFD;
        mFD = -1;
        return fd;
    }

private:
    int mFD;
};

// Reads a regular file at a relative path below `root`, every component opened without
// following links; nullopt when it is missing, not regular or larger than `maximum`.
std::optional<QByteArray> ReadBelow(int root, const QByteArray& relative, qint64 maximum)
{
    const QList<QByteArray> parts = SafeComponents(relative);
    if (parts.isEmpty())
        return std::nullopt;
    Descriptor folder(::dup(root));
    for (qsizetype i = 0; i + 1 < parts.size(); ++i)
    {
        Descriptor next(::openat(folder.get(), parts[i].constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.get() < 0)
            return std::nullopt;
        folder.reset(next.release());
    }
    Descriptor file(::openat(folder.get(), parts.last().constData(),
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status;
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > maximum)
        return std::nullopt;
    QByteArray bytes;
    bytes.resize(qsizetype(status.st_size));
    qsizetype done = 0;
    while (done < bytes.size())
    {
        const ssize_t got = ::read(file.get(), bytes.data() + done, size_t(bytes.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::nullopt;
        done += got;
    }
    return bytes;
}

struct Walk
{
    const ApplicationSignature::Manifest& manifest;
    const LibCrypto& crypto;
    std::set<QByteArray> folders; // every folder on the way to a listed item
    qsizetype seen = 0;
    std::vector<char> buffer = std::vector<char>(1 << 20);

    std::optional<QByteArray> Digest(int fd)
    {
        std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(crypto.MD_CTX_new(), crypto.MD_CTX_free);
        if (!context || crypto.DigestInit_ex(context.get(), crypto.sha256(), nullptr) != 1)
            return std::nullopt;
        for (;;)
        {
            const ssize_t got = ::read(fd, buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return std::nullopt;
            if (got == 0)
                break;
            if (crypto.DigestUpdate(context.get(), buffer.data(), size_t(got)) != 1)
                return std::nullopt;
        }
        QByteArray digest(kDigestSize, '\0');
        unsigned int size = 0;
        if (crypto.DigestFinal_ex(context.get(), reinterpret_cast<unsigned char*>(digest.data()), &size) != 1 ||
            size != kDigestSize)
            return std::nullopt;
        return digest;
    }

    std::optional<Refusal> Folder(int fd, const QByteArray& prefix, int depth)
    {
        if (depth > ApplicationSignature::kMaximumDepth)
            return Refuse(Step::Validity, 28, QStringLiteral("folders nested too deeply"));
        const int listing = ::dup(fd);
        DIR* directory = listing >= 0 ? ::fdopendir(listing) : nullptr;
        if (!directory)
        {
            if (listing >= 0)
                ::close(listing);
            return Refuse(Step::Validity, 27, QStringLiteral("cannot list ") + QString::fromUtf8(prefix));
        }
        std::unique_ptr<DIR, int (*)(DIR*)> closer(directory, ::closedir);
        while (const dirent* item = ::readdir(directory))
        {
            const QByteArray name(item->d_name);
            if (name == "." || name == "..")
                continue;
            const QByteArray path = prefix.isEmpty() ? name : prefix + '/' + name;
            const QString shown = QString::fromUtf8(path);
            struct stat status;
            if (::fstatat(fd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
                return Refuse(Step::Validity, 27, QStringLiteral("cannot read ") + shown);
            if (path == ApplicationSignature::kManifestPath || path == ApplicationSignature::kSignaturePath)
            {
                if (!S_ISREG(status.st_mode))
                    return Refuse(Step::Validity, 26, QStringLiteral("not a plain file: ") + shown);
                continue;
            }
            if (S_ISDIR(status.st_mode))
            {
                if (!folders.count(path))
                    return Refuse(Step::Validity, 24, QStringLiteral("unsigned item: ") + shown);
                Descriptor inner(::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
                if (inner.get() < 0)
                    return Refuse(Step::Validity, 27, QStringLiteral("cannot open ") + shown);
                if (auto refusal = Folder(inner.get(), path, depth + 1))
                    return refusal;
                continue;
            }
            const auto entry = manifest.find(path);
            if (entry == manifest.end())
                return Refuse(Step::Validity, 24, QStringLiteral("unsigned item: ") + shown);
            if (S_ISLNK(status.st_mode))
            {
                if (!entry->second.link)
                    return Refuse(Step::Validity, 26, QStringLiteral("a link in place of a file: ") + shown);
                QByteArray target(ApplicationSignature::kMaximumPathLength + 1, '\0');
                const ssize_t size = ::readlinkat(fd, name.constData(), target.data(), size_t(target.size()));
                if (size < 0 || size > ApplicationSignature::kMaximumPathLength)
                    return Refuse(Step::Validity, 25, QStringLiteral("link changed: ") + shown);
                target.truncate(size);
                if (target != entry->second.value)
                    return Refuse(Step::Validity, 25, QStringLiteral("link changed: ") + shown);
                ++seen;
                continue;
            }
            if (!S_ISREG(status.st_mode) || entry->second.link)
                return Refuse(Step::Validity, 26, QStringLiteral("not the signed kind of item: ") + shown);
            Descriptor file(::openat(fd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
            struct stat opened;
            if (file.get() < 0 || ::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode))
                return Refuse(Step::Validity, 27, QStringLiteral("cannot open ") + shown);
            const std::optional<QByteArray> digest = Digest(file.get());
            if (!digest)
                return Refuse(Step::Validity, 27, QStringLiteral("cannot read ") + shown);
            if (*digest != entry->second.value)
                return Refuse(Step::Validity, 22, QStringLiteral("changed file: ") + shown);
            ++seen;
        }
        return std::nullopt;
    }
};
} // namespace

QVResult<ApplicationSignature::Manifest> ApplicationSignature::ParseManifest(const QByteArray& bytes)
{
    if (bytes.size() > kMaximumManifestSize)
        return QVFailure(QStringLiteral("the manifest is too large"));
    const QVResult<QVariant> root = XBinaryPropertyList::Read(bytes);
    if (!root)
        return QVFailure(QStringLiteral("the manifest is not a property list: ") + root.error());
    if (root->typeId() != QMetaType::QVariantMap)
        return QVFailure(QStringLiteral("the manifest is not a dictionary"));
    const QVariantMap map = root->toMap();
    if (map.isEmpty() || map.size() > kMaximumEntries)
        return QVFailure(QStringLiteral("the manifest lists no items or too many"));
    Manifest manifest;
    for (auto item = map.constBegin(); item != map.constEnd(); ++item)
    {
        const QByteArray path = item.key().toUtf8();
        if (SafeComponents(path).isEmpty() || path == kManifestPath || path == kSignaturePath)
            return QVFailure(QStringLiteral("unsafe path in the manifest: ") + item.key());
        Entry entry;
        if (item->typeId() == QMetaType::QByteArray && item->toByteArray().size() == kDigestSize)
            entry.value = item->toByteArray();
        else if (item->typeId() == QMetaType::QString)
        {
            entry.link = true;
            entry.value = item->toString().toUtf8();
        }
        else
            return QVFailure(QStringLiteral("neither a digest nor a link target: ") + item.key());
        manifest.emplace(path, std::move(entry));
    }
    for (const auto& [path, entry] : manifest)
    {
        const QList<QByteArray> parts = path.split('/');
        for (qsizetype count = 1; count < parts.size(); ++count)
            if (manifest.count(Join(parts, count)))
                return QVFailure(QStringLiteral("an item beneath a file or link: ") + QString::fromUtf8(path));
        if (entry.link && !LinkStaysInside(manifest, path, entry.value))
            return QVFailure(QStringLiteral("a link leaves the folder: ") + QString::fromUtf8(path));
    }
    return manifest;
}

std::optional<ApplicationSignature::Refusal> ApplicationSignature::Verify(const QString& folder,
                                                                          const QByteArray& publicKeyPem)
{
    const LibCrypto* crypto = LibCrypto::Get();
    if (!crypto)
        return Refuse(Step::Key, 3, QStringLiteral("signatures are not available on this system"));
    if (publicKeyPem.isEmpty() || publicKeyPem.size() > kMaximumKeySize)
        return Refuse(Step::Key, 1, QStringLiteral("no public key"));
    std::unique_ptr<BIO, int (*)(BIO*)> keyBytes(crypto->NewMemoryBIO(publicKeyPem.constData(), int(publicKeyPem.size())),
                                                 crypto->FreeBIO);
    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key(
        keyBytes ? crypto->ReadPEMPublicKey(keyBytes.get(), nullptr, nullptr, nullptr) : nullptr, crypto->PKEY_free);
    if (!key)
        return Refuse(Step::Key, 1, QStringLiteral("the public key cannot be read"));
    if (crypto->PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519)
        return Refuse(Step::Key, 2, QStringLiteral("the public key is not an Ed25519 key"));

    Descriptor root(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (root.get() < 0)
        return Refuse(Step::Manifest, 10, QStringLiteral("the application folder cannot be opened"));
    const std::optional<QByteArray> manifestBytes = ReadBelow(root.get(), kManifestPath, kMaximumManifestSize);
    if (!manifestBytes)
        return Refuse(Step::Manifest, 11, QStringLiteral("the manifest is missing or too large"));
    QVResult<Manifest> manifest = ParseManifest(*manifestBytes);
    if (!manifest)
        return Refuse(Step::Manifest, 13, manifest.error());

    const std::optional<QByteArray> signature = ReadBelow(root.get(), kSignaturePath, kSignatureSize);
    if (!signature || signature->size() != kSignatureSize)
        return Refuse(Step::Validity, 20, QStringLiteral("the signature is missing or malformed"));
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(crypto->MD_CTX_new(), crypto->MD_CTX_free);
    if (!context || crypto->DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        crypto->DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature->constData()),
                             size_t(signature->size()),
                             reinterpret_cast<const unsigned char*>(manifestBytes->constData()),
                             size_t(manifestBytes->size())) != 1)
        return Refuse(Step::Validity, 21, QStringLiteral("the signature does not match"));

    Walk walk{*manifest, *crypto, {}};
    for (const auto& item : *manifest)
    {
        const QList<QByteArray> parts = item.first.split('/');
        for (qsizetype count = 1; count < parts.size(); ++count)
            walk.folders.insert(Join(parts, count));
    }
    // The signature files live in Contents, whether or not anything signed does.
    walk.folders.insert(QByteArrayLiteral("Contents"));
    if (auto refusal = walk.Folder(root.get(), {}, 0))
        return refusal;
    if (walk.seen != qsizetype(manifest->size()))
        return Refuse(Step::Validity, 23, QStringLiteral("a signed item is missing"));
    return std::nullopt;
}

std::optional<ApplicationSignature::Refusal> ApplicationSignature::VerifyWithKeyFile(const QString& folder,
                                                                                     const QString& keyPath)
{
    // Read through the same bounded reader (regular file, no link), from the key's own folder.
    const qsizetype slash = keyPath.lastIndexOf(QLatin1Char('/'));
    Descriptor parent(::open(QFile::encodeName(slash > 0 ? keyPath.left(slash) : QStringLiteral(".")).constData(),
                             O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const std::optional<QByteArray> pem =
        parent.get() >= 0 ? ReadBelow(parent.get(), QFile::encodeName(keyPath.mid(slash + 1)), kMaximumKeySize)
                          : std::nullopt;
    if (!pem)
        return Refuse(Step::Key, 1, QStringLiteral("the public key cannot be read"));
    return Verify(folder, *pem);
}
