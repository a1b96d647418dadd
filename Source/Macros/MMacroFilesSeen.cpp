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

QByteArray Digest(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5);
}

} // namespace

void MMacroFilesSeen::AddSeen(const QByteArray& data)
{
    // Hashed on the queue: the reload that records a large macro file does not wait for it,
    // and a later lookup, queued behind it, still sees it.
    Queue().Async([data] { Sets().Add(Digest(data)); });
}

bool MMacroFilesSeen::ContainsSeen(const QByteArray& data, bool add)
{
    const QByteArray digest = Digest(data);
    bool seen = false;
    Queue().Sync([&] {
        seen = Sets().Contains(digest);
        if (add)
            Sets().Add(digest);
    });
    return seen;
}

void MMacroFilesSeen::ResetForTesting()
{
    Queue().Sync([] { Sets() = SeenSets(); });
}
