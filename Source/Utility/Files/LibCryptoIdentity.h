// The part of OpenSSL's libcrypto that makes a key, a self-signed certificate and a PKCS #12
// file, opened when the web server first needs an identity. Most runs never make one, so it is
// not linked (see LibCrypto.h).
#pragma once

#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

class LibCryptoIdentity
{
public:
    decltype(&EVP_PKEY_Q_keygen) PKEY_Q_keygen = nullptr;
    decltype(&EVP_PKEY_free) PKEY_free = nullptr;
    decltype(&EVP_sha256) sha256 = nullptr;
    decltype(&X509_new) x509_new = nullptr;
    decltype(&X509_free) x509_free = nullptr;
    decltype(&X509_set_version) x509_set_version = nullptr;
    decltype(&X509_get_serialNumber) x509_get_serialNumber = nullptr;
    decltype(&ASN1_INTEGER_set_int64) asn1_INTEGER_set_int64 = nullptr;
    decltype(&X509_gmtime_adj) x509_gmtime_adj = nullptr;
    decltype(&X509_getm_notBefore) x509_getm_notBefore = nullptr;
    decltype(&X509_getm_notAfter) x509_getm_notAfter = nullptr;
    decltype(&X509_set_pubkey) x509_set_pubkey = nullptr;
    decltype(&X509_get_subject_name) x509_get_subject_name = nullptr;
    decltype(&X509_set_issuer_name) x509_set_issuer_name = nullptr;
    decltype(&X509_NAME_add_entry_by_txt) x509_NAME_add_entry_by_txt = nullptr;
    decltype(&X509V3_set_ctx) x509v3_set_ctx = nullptr;
    decltype(&X509V3_EXT_nconf_nid) x509v3_EXT_nconf_nid = nullptr;
    decltype(&X509_add_ext) x509_add_ext = nullptr;
    decltype(&X509_EXTENSION_free) x509_EXTENSION_free = nullptr;
    decltype(&X509_sign) x509_sign = nullptr;
    decltype(&PKCS12_create) pkcs12_create = nullptr;
    decltype(&i2d_PKCS12) i2d_pkcs12 = nullptr;
    decltype(&PKCS12_free) pkcs12_free = nullptr;

    // Opened once by the first caller from any thread; nullptr when the library or one of its
    // functions is missing, which is logged once.
    static const LibCryptoIdentity* Get();
};
