// MD5 digests (RFC 1321) through OpenSSL: as bytes, as 32 upper-case hexadecimal digits and of
// whole files. Used for fingerprints, never for security.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>

class MMD5
{
public:
    class Digest
    {
    public:
        Digest(const void* bytes, unsigned length);
        explicit Digest(const QByteArray& data);

        // Two upper-case hexadecimal digits per byte, in order.
        QString GetString() const;
        const std::array<uint8_t, 16>& Bytes() const { return mBytes; }

    private:
        std::array<uint8_t, 16> mBytes{};
    };

    // A digest taken piece by piece, for data that is never held whole (a download on its way
    // to a file).
    class Running
    {
    public:
        Running();
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
        void Append(const void* bytes, size_t length);
        // 32 upper-case hexadecimal digits; the digest cannot be appended to afterwards.
        QString Finish();

    private:
        struct State;
        std::unique_ptr<State> mState;
    };

    static QString SimpleGetString(const void* bytes, unsigned length);
    static QString SimpleGetString(const QByteArray& data);
    // nullopt when the file cannot be opened or a read fails.
    static std::optional<QString> SimpleGetFile(const QString& path);
};
