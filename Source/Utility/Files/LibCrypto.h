// OpenSSL's libcrypto, opened when a digest is first taken or a signature first checked. Digests
// and the update's signature are all the programs use it for, and many runs take neither; linked, the library would be loaded, relocated and initialised
// at every start (about 1.4 MB of an idle engine).
#pragma once

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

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
    // Reading a public key in PEM form and checking a signature made with it (Ed25519 signs the
    // message itself, so the digest argument stays nullptr).
    decltype(&BIO_new_mem_buf) NewMemoryBIO = nullptr;
    decltype(&BIO_free) FreeBIO = nullptr;
    decltype(&PEM_read_bio_PUBKEY) ReadPEMPublicKey = nullptr;
    decltype(&EVP_PKEY_free) PKEY_free = nullptr;
    decltype(&EVP_PKEY_get_base_id) PKEY_get_base_id = nullptr;
    decltype(&EVP_DigestVerifyInit) DigestVerifyInit = nullptr;
    decltype(&EVP_DigestVerify) DigestVerify = nullptr;

    // The library's functions, opened once by the first caller from any thread; nullptr when the
    // library cannot be opened, which is logged once.
    static const LibCrypto* Get();
};
