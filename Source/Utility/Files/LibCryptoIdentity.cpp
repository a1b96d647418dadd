#include "Utility/Files/LibCryptoIdentity.h"

#include <memory>

#include <openssl/opensslv.h>

#include "Platform/SharedLibrary.h"
#include "XCAF/XErrorHandler.h"

namespace
{
#define QV_LIBCRYPTO_IDENTITY_TEXT(x) #x
#define QV_LIBCRYPTO_IDENTITY_VERSION(x) QV_LIBCRYPTO_IDENTITY_TEXT(x)
constexpr const char* kIdentityLibraryName = "libcrypto.so." QV_LIBCRYPTO_IDENTITY_VERSION(OPENSSL_VERSION_MAJOR);

std::unique_ptr<const LibCryptoIdentity> OpenIdentityFunctions()
{
    Platform::SharedLibrary library(kIdentityLibraryName);
    auto f = std::make_unique<LibCryptoIdentity>();
    if (library.Resolve("EVP_PKEY_Q_keygen", f->PKEY_Q_keygen) && library.Resolve("EVP_PKEY_free", f->PKEY_free) &&
        library.Resolve("EVP_sha256", f->sha256) && library.Resolve("X509_new", f->x509_new) &&
        library.Resolve("X509_free", f->x509_free) && library.Resolve("X509_set_version", f->x509_set_version) &&
        library.Resolve("X509_get_serialNumber", f->x509_get_serialNumber) &&
        library.Resolve("ASN1_INTEGER_set_int64", f->asn1_INTEGER_set_int64) &&
        library.Resolve("X509_gmtime_adj", f->x509_gmtime_adj) &&
        library.Resolve("X509_getm_notBefore", f->x509_getm_notBefore) &&
        library.Resolve("X509_getm_notAfter", f->x509_getm_notAfter) &&
        library.Resolve("X509_set_pubkey", f->x509_set_pubkey) &&
        library.Resolve("X509_get_subject_name", f->x509_get_subject_name) &&
        library.Resolve("X509_set_issuer_name", f->x509_set_issuer_name) &&
        library.Resolve("X509_NAME_add_entry_by_txt", f->x509_NAME_add_entry_by_txt) &&
        library.Resolve("X509V3_set_ctx", f->x509v3_set_ctx) &&
        library.Resolve("X509V3_EXT_nconf_nid", f->x509v3_EXT_nconf_nid) &&
        library.Resolve("X509_add_ext", f->x509_add_ext) &&
        library.Resolve("X509_EXTENSION_free", f->x509_EXTENSION_free) && library.Resolve("X509_sign", f->x509_sign) &&
        library.Resolve("PKCS12_create", f->pkcs12_create) && library.Resolve("i2d_PKCS12", f->i2d_pkcs12) &&
        library.Resolve("PKCS12_free", f->pkcs12_free))
        return f;
    QVLog("always", "Making a web server identity is not available on this system: %@", library.Error());
    return nullptr;
}
} // namespace

const LibCryptoIdentity* LibCryptoIdentity::Get()
{
    static const std::unique_ptr<const LibCryptoIdentity> functions = OpenIdentityFunctions();
    return functions.get();
}
