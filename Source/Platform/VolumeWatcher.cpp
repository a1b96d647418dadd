#include "Platform/VolumeWatcher.h"

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <memory>

#include <QByteArray>
#include <QHash>
#include <QCoreApplication>
#include <QSocketNotifier>

#include "Platform/MountedVolumes.h"
#include "Platform/Platform.h"

namespace Platform
{

namespace
{
const QString kOwnTable = QStringLiteral("/proc/self/mountinfo");

struct State
{
    std::map<int, VolumeWatcher::Handler> handlers;
    int lastToken = 0;
    QString table = kOwnTable;
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    std::vector<MountedVolumes::Volume> volumes;
};

State& Watch()
{
    // Never destroyed: trigger managers stop watching from their own static destructors.
    static State& state = *new State;
    return state;
}

// A mount table can be large (containers list hundreds of mounts); it is read whole from the
// start each time, which is also what clears the kernel's mark.
QByteArray ReadTable(int fd)
{
    QByteArray contents;
    char buffer[16384];
    off_t offset = 0;
    for (;;)
    {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, offset);
        if (got <= 0)
            break;
        contents.append(buffer, got);
        offset += got;
    }
    return contents;
}

QString Key(const MountedVolumes::Volume& volume)
{
    return volume.path + QChar(u'\n') + volume.name;
}

void Close()
{
    State& state = Watch();
    // Closing may happen inside the notifier's own signal: it goes once that has returned.
    if (state.notifier)
    {
        // After the application object has gone (static destructors at exit) the notifier
        // can no longer be touched; the process is ending anyway.
        if (QCoreApplication::instance())
        {
            state.notifier->setEnabled(false);
            state.notifier.release()->deleteLater();
        }
        else
            (void)state.notifier.release();
    }
    if (state.fd >= 0)
        ::close(state.fd);
    state.fd = -1;
    state.volumes.clear();
}

void Changed();

void Open()
{
    State& state = Watch();
    Close();
    state.fd = ::open(state.table.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (state.fd < 0)
    {
        Log("always", QStringLiteral("Watching volumes is not available on this system (%1 cannot be read)")
                          .arg(state.table));
        return;
    }
    state.volumes = MountedVolumes::ParseMountInfoVolumes(ReadTable(state.fd));
    state.notifier = std::make_unique<QSocketNotifier>(state.fd, QSocketNotifier::Exception);
    QObject::connect(state.notifier.get(), &QSocketNotifier::activated, [] { Changed(); });
}

void Changed()
{
    State& state = Watch();
    const QByteArray table = ReadTable(state.fd);
    // A mount table is never empty: the process it belonged to has gone (a watched child), and its
    // table would otherwise read as every volume unmounted, and signal again at once for ever.
    if (table.isEmpty())
    {
        Log("always", QStringLiteral("Watching volumes stopped: %1 can no longer be read").arg(state.table));
        Close();
        return;
    }
    std::vector<MountedVolumes::Volume> now = MountedVolumes::ParseMountInfoVolumes(table);
    // Mounts stack: the same mount point may appear more than once, and each counts.
    const auto counted = [](const std::vector<MountedVolumes::Volume>& volumes)
    {
        QHash<QString, int> counts;
        for (const auto& volume : volumes)
            ++counts[Key(volume)];
        return counts;
    };
    std::vector<VolumeWatcher::Change> changes;
    QHash<QString, int> unmatched = counted(now);
    for (const auto& volume : state.volumes)
        if (int& left = unmatched[Key(volume)]; left > 0)
            --left;
        else
            changes.push_back({volume.name, volume.path, false});
    unmatched = counted(state.volumes);
    for (const auto& volume : now)
        if (int& left = unmatched[Key(volume)]; left > 0)
            --left;
        else
            changes.push_back({volume.name, volume.path, true});
    state.volumes = std::move(now);
    for (const VolumeWatcher::Change& change : changes)
    {
        // A handler may remove itself or others: each is looked up again.
        std::vector<int> tokens;
        for (const auto& [token, handler] : state.handlers)
            tokens.push_back(token);
        for (const int token : tokens)
        {
            const auto it = state.handlers.find(token);
            if (it == state.handlers.end())
                continue;
            const VolumeWatcher::Handler handler = it->second;
            handler(change);
        }
    }
}
} // namespace

int VolumeWatcher::AddHandler(Handler handler)
{
    State& state = Watch();
    const int token = ++state.lastToken;
    state.handlers.emplace(token, std::move(handler));
    if (state.handlers.size() == 1)
        Open();
    return token;
}

void VolumeWatcher::RemoveHandler(int token)
{
    State& state = Watch();
    if (state.handlers.erase(token) && state.handlers.empty())
        Close();
}

void VolumeWatcher::SetMountTable(const QString& path)
{
    State& state = Watch();
    state.table = path.isEmpty() ? kOwnTable : path;
    if (!state.handlers.empty())
        Open();
}

bool VolumeWatcher::IsWatching()
{
    return Watch().fd >= 0;
}

} // namespace Platform
