#include "Macros/MMacroFilesSeen.h"

#include <QCryptographicHash>
#include <QSet>

#include "Platform/XDispatchQueue.h"

namespace
{

struct SeenSets
{
    QSet<QByteArray> current;
    QSet<QByteArray> previous;

    // A full current set rotates before any recording, even of a digest it already holds.
    void Add(const QByteArray& digest)
    {
        if (current.size() > MMacroFilesSeen::kRotateAbove)
        {
            previous = std::move(current);
            current = QSet<QByteArray>();
        }
        current.insert(digest);
    }
    bool Contains(const QByteArray& digest) const { return current.contains(digest) || previous.contains(digest); }

    // The bytes a lookup last recorded and their digest, until the AddSeen that saves them.
    QByteArray recordedData;
    QByteArray recordedDigest;
};

// Process-wide queue and sets, never destroyed (jobs may still be queued at exit).
XDispatchQueue& Queue()
{
    static auto* queue = new XDispatchQueue(QStringLiteral("MMacroFilesSeen"));
    return *queue;
}

SeenSets& Sets()
{
    static auto* sets = new SeenSets;
    return *sets;
}

} // namespace

QByteArray MMacroFilesSeen::Digest(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5);
}

void MMacroFilesSeen::AddSeen(const QByteArray& data)
{
    // Hashed on the queue: the reload that records a large macro file does not wait for it,
    // and a later lookup, queued behind it, still sees it.
    Queue().Async([data] {
        SeenSets& sets = Sets();
        // A shared buffer cannot have changed since (a write would have copied it).
        const bool recorded = !sets.recordedDigest.isEmpty() && sets.recordedData.size() == data.size() &&
                              sets.recordedData.constData() == data.constData();
        const QByteArray digest = recorded ? sets.recordedDigest : Digest(data);
        sets.recordedData = QByteArray();
        sets.recordedDigest = QByteArray();
        sets.Add(digest);
    });
}

bool MMacroFilesSeen::ContainsSeen(const QByteArray& data, bool add, const QByteArray& digest)
{
    const QByteArray key = digest.isEmpty() ? Digest(data) : digest;
    bool seen = false;
    Queue().Sync([&] {
        SeenSets& sets = Sets();
        seen = sets.Contains(key);
        if (add)
            sets.Add(key);
        if (add && !seen)
        {
            sets.recordedData = data;
            sets.recordedDigest = key;
        }
    });
    return seen;
}

void MMacroFilesSeen::ResetForTesting()
{
    Queue().Sync([] { Sets() = SeenSets(); });
}
