// OpenSSL's libcrypto, opened when a digest is first taken. Digests are all the programs use it
// for, and many runs take none; linked, the library would be loaded, relocated and initialised
// at every start (about 1.4 MB of an idle engine).
#pragma once

#include <openssl/evp.h>

class LibCrypto
{
public:
    decltype(&EVP_MD_CTX_new) MD_CTX_new = nullptr;
    decltype(&EVP_MD_CTX_free) MD_CTX_free = nullptr;
    decltype(&EVP_DigestInit_ex) DigestInit_ex = nullptr;
    decltype(&EVP_DigestUpdate) DigestUpdate = nullptr;
    decltype(&EVP_DigestFinal_ex) DigestFinal_ex = nullptr;
    decltype(&EVP_Digest) Digest = nullptr;
    decltype(&EVP_md5) md5 = nullptr;
    decltype(&EVP_sha256) sha256 = nullptr;

    // The library's functions, opened once by the first caller from any thread; nullptr when the
    // library cannot be opened, which is logged once.
    static const LibCrypto* Get();
};
