// The user's shortcuts as the shortcuts tool lists them (the ShortcutsCommand setting), kept in
// memory for the Execute Shortcut pane's pop-up: a listing runs in the background when the list
// is a minute old or the editor comes back to the front, and every call answers at once with the
// list of the last listing. A listing is one shell for all names and folders, and, only when
// there are folders, a second for the names in each folder; names reach the shell only quoted.
// Without the tool the list is empty. Main thread.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

class QProcess;

struct QVShortcut
{
    QString folder; // empty at the top level
    QString name;

    static QVShortcut shortcutWithFolder(const QString& folder, const QString& name) { return {folder, name}; }
    QString description() const;
    bool operator==(const QVShortcut&) const = default;
};

// Reading the tool's answers: the first phase's names and folders, and the list that the
// second phase's per-folder names (or, without folders, nothing more) complete.
struct ShortcutsFirstPhase
{
    QStringList all;
    QStringList folders;
};
ShortcutsFirstPhase ReadShortcutsFirstPhase(const QByteArray& output);
std::vector<QVShortcut> ReadShortcutsList(const ShortcutsFirstPhase& first, const QByteArray& folderOutput);

// One listing in progress.
class ShortcutsLoader
{
public:
    ShortcutsLoader();
    ~ShortcutsLoader();
    ShortcutsLoader(const ShortcutsLoader&) = delete;
    ShortcutsLoader& operator=(const ShortcutsLoader&) = delete;

    // The callback of both phases with the shell's standard output and error.
    void asyncNSTaskFinishedWithData(const QByteArray& output, const QByteArray& error);

private:
    void Launch(const QString& script);
    void Complete(const QByteArray& folderOutput);

    std::unique_ptr<QProcess> i_task;
    bool i_gettingFolders = false;
    ShortcutsFirstPhase mFirst; // the Part's i_all and i_folders
};

namespace QVShortcuts
{
inline const QString kMarker = QStringLiteral("QVGAPQV");

std::optional<std::vector<QVShortcut>> List();
void Recache();
void ForceRecache();
void InvalidateCache();

// Tests: whether a listing runs, and a fresh start.
bool IsListing();
void ResetForTesting();
} // namespace QVShortcuts
