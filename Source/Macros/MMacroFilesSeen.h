// A short memory of whole-file contents the engine has already loaded or copied, kept as MD5
// digests so that a sync file whose content the engine just loaded (or copied before) is not
// copied and reloaded again. Nothing is stored on disk.
//
// The digests live on their own serial queue: AddSeen records asynchronously, ContainsSeen
// waits for the answer. Either may be called from any thread except that queue.
#pragma once

#include <QByteArray>

class MMacroFilesSeen
{
public:
    // Records the digest of `data`.
    static void AddSeen(const QByteArray& data);
    // Whether the digest of `data` is remembered; with `add` it is recorded as well. `digest`,
    // when given, is Digest(data) worked out ahead (e.g. on another thread while the bytes were
    // parsed). Content recorded here and not seen before is usually saved next: the following
    // AddSeen of the same bytes (the same shared buffer) reuses the digest instead of hashing
    // a large file again.
    static bool ContainsSeen(const QByteArray& data, bool add, const QByteArray& digest = QByteArray());
    // The digest the set keeps for `data`.
    static QByteArray Digest(const QByteArray& data);

    // When the current set holds more than this many digests, it becomes the previous set, so
    // the last 51 to 102 distinct contents are remembered.
    static constexpr int kRotateAbove = 50;

    // Forgets everything (tests).
    static void ResetForTesting();
};
