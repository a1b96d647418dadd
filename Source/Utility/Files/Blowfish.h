// The published Blowfish block cipher (16 rounds) in electronic code book mode, with the
// framing in which the phone remote sends its encrypted login: a 4-byte big-endian length,
// the plaintext, zero padding to a multiple of 8. Each 8-byte block is two 32-bit words read
// little-endian. Our own code: OpenSSL 3 keeps Blowfish only in its legacy provider.
#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

class Blowfish
{
public:
    using Word = uint32_t;

    static constexpr unsigned kMaxKeyLength = 56;
    static constexpr int kPassPhraseLength = 49;
    // The default of the pass phrase setting (WebServerLoginPassPhrase); both ends of the
    // exchange must share it. The caller reads the setting: the cipher knows no preferences.
    static const char* const kDefaultPassPhrase;

    Blowfish();
    // Writes the initial tables back so that no key schedule stays in memory.
    ~Blowfish();

    Blowfish(const Blowfish&) = delete;
    Blowfish& operator=(const Blowfish&) = delete;

    // The key is the C string up to its terminating zero. A key longer than 56 bytes is
    // refused (false) and leaves the tables at their initial values.
    bool Set_Passwd(const char* key);
    // Builds the key from the fixed pattern, the pass phrase (its first 49 bytes count) and
    // `text`.
    bool SetQVPasswd(const QString& text, const QByteArray& passPhrase);

    // The framed ciphertext; nullopt when the plaintext is too long to frame.
    std::optional<QByteArray> Encrypt(const QByteArray& plaintext) const;
    // nullopt for empty data, a length that is not a multiple of 8, or a length field that
    // claims more bytes than the frame holds or leaves 8 or more bytes of padding.
    std::optional<QByteArray> Decrypt(const QByteArray& ciphertext) const;

    // In place, block by block. A length that is not a multiple of 8 is refused (false) and
    // nothing is changed.
    bool Encrypt(void* bytes, unsigned length) const;
    bool Decrypt(void* bytes, unsigned length) const;

    void BF_En(Word* left, Word* right) const;
    void BF_De(Word* left, Word* right) const;

private:
    void Reset();
    Word F(Word x) const;
    // Runs one block cipher over every 8-byte block, in place.
    bool ForEachBlock(void* bytes, unsigned length, void (Blowfish::*cipher)(Word*, Word*) const) const;

    Word mP[18];
    Word mS[4][256];
};
