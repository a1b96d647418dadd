#include "Utility/QVShortcuts/QVShortcuts.h"

#include <QProcess>
#include <QSet>

#include "Defines/QVPreferences.h"
#include "Platform/Clock.h"
#include "Platform/EngineEnvironment.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVQuoting.h"
#include "XCAF/XErrorHandler.h"

namespace
{

constexpr uint64_t kFreshMicroseconds = 60000000;
// What one listing may print: far more than any list of names.
constexpr qint64 kMostOutput = 4 * 1024 * 1024;

std::optional<std::vector<QVShortcut>> gCache;
uint64_t gLastCacheTime = 0;
std::unique_ptr<ShortcutsLoader> gLoader;

QStringList Lines(const QByteArray& output)
{
    QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'));
    lines.removeAll(QString());
    return lines;
}

QString Describe(const std::vector<QVShortcut>& list)
{
    QStringList parts;
    for (const QVShortcut& shortcut : list)
        parts << shortcut.description();
    return parts.join(QStringLiteral(", "));
}

// The tool as one word of the script: the setting names a program, never shell text.
QString Tool()
{
    return qvr::shellQuotedArgument(QVPreferences::GetShortcutsCommand());
}

} // namespace

QString QVShortcut::description() const
{
    return QVFormat("QVShortcuts %@:%@", folder, name);
}

ShortcutsLoader::ShortcutsLoader()
{
    const QString tool = Tool();
    Launch(QVFormat("%@ list\n", tool) + QStringLiteral("echo QVGAPQV\n") + QVFormat("%@ list --folders\n", tool));
}

ShortcutsLoader::~ShortcutsLoader()
{
    if (i_task)
    {
        i_task->disconnect();
        i_task->kill();
        i_task->waitForFinished(1000);
    }
}

void ShortcutsLoader::Launch(const QString& script)
{
    i_task = std::make_unique<QProcess>();
    QProcess* task = i_task.get();
    task->setProcessEnvironment(Platform::EngineEnvironment::ProcessEnvironment());
    QObject::connect(task, &QProcess::finished, task, [this, task] {
        const QByteArray output = task->read(kMostOutput);
        const QByteArray error = task->readAllStandardError().left(kMostOutput);
        asyncNSTaskFinishedWithData(output, error);
    });
    QObject::connect(task, &QProcess::errorOccurred, task, [this, task](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            asyncNSTaskFinishedWithData(QByteArray(), task->errorString().toUtf8());
    });
    task->start(QStringLiteral("/bin/sh"), {QStringLiteral("-s")});
    task->write(script.toUtf8());
    task->closeWriteChannel();
}

ShortcutsFirstPhase ReadShortcutsFirstPhase(const QByteArray& output)
{
    ShortcutsFirstPhase first;
    bool afterMarker = false;
    for (const QString& line : Lines(output))
    {
        if (line == QVShortcuts::kMarker)
            afterMarker = true;
        else
            (afterMarker ? first.folders : first.all) << line;
    }
    return first;
}

std::vector<QVShortcut> ReadShortcutsList(const ShortcutsFirstPhase& first, const QByteArray& folderOutput)
{
    std::vector<QVShortcut> foldered;
    QSet<QString> folderedNames;
    if (!first.folders.isEmpty())
    {
        qsizetype index = 0;
        for (const QString& line : Lines(folderOutput))
        {
            if (line == QVShortcuts::kMarker)
            {
                ++index;
                continue;
            }
            if (index >= first.folders.size())
            {
                QVAssertText(false, "i < i_folders.count");
                break;
            }
            foldered.push_back(QVShortcut::shortcutWithFolder(first.folders[index], line));
            folderedNames.insert(line);
        }
    }
    std::vector<QVShortcut> list;
    for (const QString& name : first.all)
        if (!folderedNames.contains(name))
            list.push_back(QVShortcut::shortcutWithFolder(QString(), name));
    list.insert(list.end(), foldered.begin(), foldered.end());
    return list;
}

void ShortcutsLoader::asyncNSTaskFinishedWithData(const QByteArray& output, const QByteArray&)
{
    QVLog("Shortcuts", "QVShortcuts Got Answer %@", QString::fromUtf8(output));
    // The task goes only after its own signal has returned.
    if (i_task)
        i_task.release()->deleteLater();
    if (i_gettingFolders)
    {
        Complete(output);
        return;
    }
    mFirst = ReadShortcutsFirstPhase(output);
    if (mFirst.folders.isEmpty())
    {
        Complete({});
        return;
    }
    i_gettingFolders = true;
    const QString tool = Tool();
    QString script;
    for (const QString& folder : mFirst.folders)
        script += QVFormat("%@ list --folder-name %@\n", tool, qvr::shellQuotedArgument(folder)) +
                  QStringLiteral("echo QVGAPQV\n");
    Launch(script);
}

void ShortcutsLoader::Complete(const QByteArray& folderOutput)
{
    std::vector<QVShortcut> list = ReadShortcutsList(mFirst, folderOutput);
    QVLog("Shortcuts", "QVShortcuts Update Cache %@", Describe(list));
    gCache = std::move(list);
    gLastCacheTime = Platform::Clock::Get().MediaTime();
    // Last: this destroys the loader.
    gLoader.reset();
}

namespace QVShortcuts
{

std::optional<std::vector<QVShortcut>> List()
{
    QVLog("Shortcuts", "QVShortcuts List");
    Recache();
    return gCache;
}

void Recache()
{
    QVLog("Shortcuts", "QVShortcuts Recache");
    if (!gCache || gLastCacheTime == 0 || Platform::Clock::Get().MediaTime() > gLastCacheTime + kFreshMicroseconds)
        ForceRecache();
}

void ForceRecache()
{
    QVLog("Shortcuts", "QVShortcuts Force Recache");
    if (!gLoader)
        gLoader = std::make_unique<ShortcutsLoader>();
}

void InvalidateCache()
{
    QVLog("Shortcuts", "QVShortcuts Invalidate Cache");
    gLastCacheTime = 0;
}

bool IsListing()
{
    return gLoader != nullptr;
}

void ResetForTesting()
{
    gLoader.reset();
    gCache.reset();
    gLastCacheTime = 0;
}

} // namespace QVShortcuts
