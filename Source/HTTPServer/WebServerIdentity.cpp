#include "HTTPServer/WebServerIdentity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QSysInfo>

#include "Defines/QVPreferences.h"
#include "Platform/PasswordStore.h"
#include "Platform/Platform.h"
#include "Platform/Workspace.h"
#include "Platform/XDispatchQueue.h"
#include "Utility/Files/LibCryptoIdentity.h"
#include "XCAF/XErrorHandler.h"

namespace
{

const QString kService = QStringLiteral("Quavrel Web Server Identity");
// An identity file is a key and one certificate: anything this large is not one.
constexpr qint64 kMaxFileBytes = 1024 * 1024;

struct Identity
{
    QSslKey key;
    QSslCertificate certificate;
};

std::optional<QSslConfiguration> gConfiguration;
bool gLookingUp = false;

Platform::XDispatchQueue& Queue()
{
    static auto* queue = new Platform::XDispatchQueue(QStringLiteral("WebServerIdentity")); // never destroyed
    return *queue;
}

QString IdentityPath()
{
    const std::optional<QString> set = QVPreferences::Get(QVPreferences::kWebServerIdentityPathID);
    if (set && !set->isEmpty())
        return *set;
    return QVPreferences::FilePath(QStringLiteral("Quavrel Web Server Identity.p12"));
}

QString NewPassPhrase()
{
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString phrase;
    for (int i = 0; i < 8; ++i)
        phrase += QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(int(sizeof kAlphabet - 1))]);
    return phrase;
}

// Only the characters a DNS name may hold, so a host name never adds entries of its own to the
// certificate's name list.
QString DNSName(const QString& name)
{
    QString clean;
    for (const QChar c : name)
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.')
            clean += c;
    return clean;
}

// A P-256 key and a self-signed certificate for ten years, as PKCS #12 sealed with AES-256.
std::optional<QByteArray> MakePKCS12(const QString& passPhrase, QString& error)
{
    const LibCryptoIdentity* f = LibCryptoIdentity::Get();
    if (!f)
    {
        error = QStringLiteral("libcrypto cannot be opened");
        return std::nullopt;
    }
    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key(f->PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), f->PKEY_free);
    std::unique_ptr<X509, void (*)(X509*)> certificate(f->x509_new(), f->x509_free);
    if (!key || !certificate)
    {
        error = QStringLiteral("no key could be made");
        return std::nullopt;
    }
    X509* x = certificate.get();
    const QString computer = Platform::ComputerName().isEmpty() ? QStringLiteral("Unknown Mac") : Platform::ComputerName();
    const QByteArray commonName = computer.left(64).toUtf8();
    const QString host = DNSName(QSysInfo::machineHostName());
    QStringList names;
    if (!host.isEmpty())
    {
        names << QStringLiteral("DNS:") + host;
        const QString shortName = host.section(u'.', 0, 0);
        if (!shortName.isEmpty())
            names << QStringLiteral("DNS:") + shortName + QStringLiteral(".local");
    }
    names << QStringLiteral("DNS:localhost");
    names.removeDuplicates();
    const QByteArray alternative = names.join(u',').toLatin1();
    bool ok = f->x509_set_version(x, X509_VERSION_3) == 1 &&
              f->asn1_INTEGER_set_int64(f->x509_get_serialNumber(x),
                                        int64_t(QRandomGenerator::system()->generate64() >> 1)) == 1 &&
              f->x509_gmtime_adj(f->x509_getm_notBefore(x), -3600) && 
              f->x509_gmtime_adj(f->x509_getm_notAfter(x), long(3653) * 24 * 3600) &&
              f->x509_set_pubkey(x, key.get()) == 1 &&
              f->x509_NAME_add_entry_by_txt(f->x509_get_subject_name(x), "CN", MBSTRING_UTF8,
                                            reinterpret_cast<const unsigned char*>(commonName.constData()), -1, -1,
                                            0) == 1 &&
              f->x509_set_issuer_name(x, f->x509_get_subject_name(x)) == 1;
    if (ok)
    {
        X509V3_CTX context{};
        f->x509v3_set_ctx(&context, x, x, nullptr, nullptr, 0);
        X509_EXTENSION* extension = f->x509v3_EXT_nconf_nid(nullptr, &context, NID_subject_alt_name, alternative.constData());
        ok = extension && f->x509_add_ext(x, extension, -1) == 1;
        if (extension)
            f->x509_EXTENSION_free(extension);
    }
    ok = ok && f->x509_sign(x, key.get(), f->sha256()) > 0;
    if (!ok)
    {
        error = QStringLiteral("the certificate could not be made");
        return std::nullopt;
    }
    const QByteArray phrase = passPhrase.toUtf8();
    const QByteArray friendly = commonName;
    std::unique_ptr<PKCS12, void (*)(PKCS12*)> sealed(
        f->pkcs12_create(phrase.constData(), friendly.constData(), key.get(), x, nullptr, NID_aes_256_cbc,
                         NID_aes_256_cbc, PKCS12_DEFAULT_ITER, PKCS12_DEFAULT_ITER, 0),
        f->pkcs12_free);
    const int length = sealed ? f->i2d_pkcs12(sealed.get(), nullptr) : -1;
    if (length <= 0)
    {
        error = QStringLiteral("the identity file could not be made");
        return std::nullopt;
    }
    QByteArray bytes(length, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(bytes.data());
    if (f->i2d_pkcs12(sealed.get(), &out) != length)
    {
        error = QStringLiteral("the identity file could not be made");
        return std::nullopt;
    }
    return bytes;
}

// Written beside its final name with mode 0600 from the start, then renamed into place, so the
// key is never readable by others, not even for a moment.
bool WritePrivately(const QString& path, const QByteArray& bytes, QString& error)
{
    QByteArray temporary = QFile::encodeName(path + QStringLiteral(".XXXXXX"));
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
    {
        error = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    fchmod(fd, 0600);
    qsizetype written = 0;
    while (written < bytes.size())
    {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    const bool ok = written == bytes.size() && fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
    {
        error = QString::fromLocal8Bit(strerror(errno));
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

// On the worker queue: the password store may wait on its own unlock prompt.
std::optional<Identity> LookUp(const QString& path, const std::shared_ptr<Platform::PasswordStore>& store)
{
    QString passPhrase;
    if (!QFileInfo::exists(path))
    {
        passPhrase = NewPassPhrase();
        QString error;
        const std::optional<QByteArray> bytes = MakePKCS12(passPhrase, error);
        if (!bytes)
        {
            QVLog("always", "The web server's identity could not be made: %@", error);
            return std::nullopt;
        }
        store->Delete(kService, path);
        const Platform::PasswordStoreStatus status = store->Add(kService, path, passPhrase);
        if (status != Platform::PasswordStoreStatus::kSuccess)
        {
            QVLog("always", "The web server's identity could not be made: its pass phrase cannot be kept (%d)",
                  int(status));
            return std::nullopt;
        }
        if (!WritePrivately(path, *bytes, error))
        {
            QVLog("always", "The web server's identity could not be written to %@: %@", path, error);
            return std::nullopt;
        }
    }
    else
    {
        const Platform::PasswordLookup lookup = store->Find(kService, path);
        if (lookup.status != Platform::PasswordStoreStatus::kSuccess)
        {
            QVLog("always", "The pass phrase of the web server's identity is not available (%d)", int(lookup.status));
            return std::nullopt;
        }
        passPhrase = lookup.password;
    }
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.read(kMaxFileBytes + 1);
    Identity identity;
    QList<QSslCertificate> others;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const bool imported = bytes.size() <= kMaxFileBytes && !bytes.isEmpty() &&
                          QSslCertificate::importPkcs12(&buffer, &identity.key, &identity.certificate, &others,
                                                        passPhrase.toUtf8()) &&
                          !identity.key.isNull() && !identity.certificate.isNull();
    QVLog("WebServer", "SecPKCS12Import returned %d and %@", imported ? 0 : 1,
          imported ? QStringLiteral("one identity") : QStringLiteral("(null)"));
    if (!imported)
        return std::nullopt;
    return identity;
}

} // namespace

std::optional<QSslConfiguration> WebServerIdentity::Configuration()
{
    if (gConfiguration || gLookingUp)
        return gConfiguration;
    if (!QSslSocket::supportsSsl())
    {
        static bool logged = false;
        if (!logged)
            QVLog("always", "The secure web server is not available on this system: %@",
                  QSslSocket::activeBackend().isEmpty() ? QStringLiteral("no TLS library") : QSslSocket::activeBackend());
        logged = true;
        return std::nullopt;
    }
    gLookingUp = true;
    Queue().Async([path = IdentityPath(), store = Platform::PasswordStore::Current()] {
        std::optional<Identity> identity = LookUp(path, store);
        Platform::RunOnMainThread([identity = std::move(identity)] {
            gLookingUp = false;
            if (!identity)
                return; // the next connection asks again
            QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
            configuration.setLocalCertificate(identity->certificate);
            configuration.setPrivateKey(identity->key);
            configuration.setProtocol(QSsl::TlsV1_2OrLater);
            configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
            gConfiguration = configuration;
        });
    });
    return std::nullopt;
}

bool WebServerIdentity::LookingUpForTesting()
{
    return gLookingUp;
}

void WebServerIdentity::ForgetForTesting()
{
    Queue().Finish();
    gConfiguration.reset();
}
