#include "Utility/Files/LibCrypto.h"

#include <memory>

#include <openssl/opensslv.h>

#include "Platform/SharedLibrary.h"
#include "XCAF/XErrorHandler.h"

namespace
{
#define QV_LIBCRYPTO_TEXT(x) #x
#define QV_LIBCRYPTO_VERSION(x) QV_LIBCRYPTO_TEXT(x)
// The major version the programs were built with names the library they work with.
constexpr const char* kLibraryName = "libcrypto.so." QV_LIBCRYPTO_VERSION(OPENSSL_VERSION_MAJOR);

std::unique_ptr<const LibCrypto> Open()
{
    Platform::SharedLibrary library(kLibraryName);
    auto functions = std::make_unique<LibCrypto>();
    if (library.Resolve("EVP_MD_CTX_new", functions->MD_CTX_new) &&
        library.Resolve("EVP_MD_CTX_free", functions->MD_CTX_free) &&
        library.Resolve("EVP_DigestInit_ex", functions->DigestInit_ex) &&
        library.Resolve("EVP_DigestUpdate", functions->DigestUpdate) &&
        library.Resolve("EVP_DigestFinal_ex", functions->DigestFinal_ex) &&
        library.Resolve("EVP_Digest", functions->Digest) && library.Resolve("EVP_md5", functions->md5) &&
        library.Resolve("EVP_sha256", functions->sha256) &&
        library.Resolve("BIO_new_mem_buf", functions->NewMemoryBIO) &&
        library.Resolve("BIO_free", functions->FreeBIO) &&
        library.Resolve("PEM_read_bio_PUBKEY", functions->ReadPEMPublicKey) &&
        library.Resolve("EVP_PKEY_free", functions->PKEY_free) &&
        library.Resolve("EVP_PKEY_get_base_id", functions->PKEY_get_base_id) &&
        library.Resolve("EVP_DigestVerifyInit", functions->DigestVerifyInit) &&
        library.Resolve("EVP_DigestVerify", functions->DigestVerify))
        return functions;
    QVLog("always", "Digests are not available on this system: %@", library.Error());
    return nullptr;
}
} // namespace

const LibCrypto* LibCrypto::Get()
{
    static const std::unique_ptr<const LibCrypto> functions = Open();
    return functions.get();
}
