// The signature of an application folder ("Quavrel.app"): Contents/CodeSignature.plist, a
// binary property list that maps the relative path of every file in the folder to its SHA-256
// (32 bytes of data) and of every symbolic link to its target (a string), and
// Contents/CodeSignature.sig, an Ed25519 signature over exactly those bytes. The public key is
// the installed folder's Contents/UpdateSigningKey.pem, never the downloaded one's.
//
// A folder is valid only when every item in it is accounted for: each listed file is a regular
// file with that digest, each listed link has that target and stays inside the folder, each
// folder lies on the way to a listed item, and nothing else is there (the two signature files
// apart). The walk opens every component with O_NOFOLLOW, so a link where a folder is expected
// is refused rather than followed out of the folder.
#pragma once

#include <map>
#include <optional>

#include <QByteArray>
#include <QString>

#include "Platform/QVResult.h"

class ApplicationSignature
{
public:
    struct Entry
    {
        bool link = false;
        // The SHA-256 of a file, or the target text of a link.
        QByteArray value;
    };
    // Keyed by the relative path's bytes ("bin/quavrel-engine"), which the walk compares
    // without any text conversion.
    using Manifest = std::map<QByteArray, Entry>;

    // Which check refused the folder; each has its own log line in the installer.
    enum class Step
    {
        Key,      // the installed public key is missing, unreadable or not Ed25519
        Manifest, // the manifest is missing, too large or not a well-formed map of safe paths
        Validity, // a bad signature, a changed, missing or extra item, or a link leaving the folder
    };
    struct Refusal
    {
        Step step;
        int status; // non-zero, one value per cause
        QString reason;
    };

    static constexpr qint64 kMaximumManifestSize = 16LL * 1024 * 1024;
    static constexpr qsizetype kMaximumEntries = 200000;
    static constexpr qsizetype kMaximumPathLength = 1024;
    static constexpr int kMaximumDepth = 32;

    static constexpr const char* kManifestPath = "Contents/CodeSignature.plist";
    static constexpr const char* kSignaturePath = "Contents/CodeSignature.sig";
    static constexpr const char* kPublicKeyPath = "Contents/UpdateSigningKey.pem";

    // Parses outside bytes: any malformed entry, unsafe path ("..", absolute, empty or "."
    // components, the signature files themselves, a path beneath a listed file or link) or link
    // target that leaves the folder refuses the whole manifest. A link target is resolved by its
    // components and may pass through no other link (".." after a link would climb from wherever
    // that link leads, which the text alone does not tell).
    static QVResult<Manifest> ParseManifest(const QByteArray& bytes);

    // Checks `folder` against the PEM public key `publicKeyPem`; nullopt when it is valid.
    static std::optional<Refusal> Verify(const QString& folder, const QByteArray& publicKeyPem);
    // As above with the key read from `keyPath` (bounded, regular file only).
    static std::optional<Refusal> VerifyWithKeyFile(const QString& folder, const QString& keyPath);
};
