#include "Utility/Files/LibCrypto.h"

#include <dlfcn.h>

#include <memory>

#include <openssl/opensslv.h>

#include "XCAF/XErrorHandler.h"

namespace
{
#define QV_LIBCRYPTO_TEXT(x) #x
#define QV_LIBCRYPTO_VERSION(x) QV_LIBCRYPTO_TEXT(x)
// The major version the programs were built with names the library they work with.
constexpr const char* kLibraryName = "libcrypto.so." QV_LIBCRYPTO_VERSION(OPENSSL_VERSION_MAJOR);

template <typename Function>
bool Resolve(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

std::unique_ptr<const LibCrypto> Open()
{
    void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    auto functions = std::make_unique<LibCrypto>();
    if (library && Resolve(library, "EVP_MD_CTX_new", functions->MD_CTX_new) &&
        Resolve(library, "EVP_MD_CTX_free", functions->MD_CTX_free) &&
        Resolve(library, "EVP_DigestInit_ex", functions->DigestInit_ex) &&
        Resolve(library, "EVP_DigestUpdate", functions->DigestUpdate) &&
        Resolve(library, "EVP_DigestFinal_ex", functions->DigestFinal_ex) &&
        Resolve(library, "EVP_Digest", functions->Digest) && Resolve(library, "EVP_md5", functions->md5) &&
        Resolve(library, "EVP_sha256", functions->sha256))
        return functions;
    const char* error = dlerror();
    QVLog("always", "Digests are not available on this system: %s", error ? error : kLibraryName);
    // A library opened without every function stays open: it is not used, and closing it could
    // run its clean-up while another part of the process uses it.
    return nullptr;
}
} // namespace

const LibCrypto* LibCrypto::Get()
{
    static const std::unique_ptr<const LibCrypto> functions = Open();
    return functions.get();
}
