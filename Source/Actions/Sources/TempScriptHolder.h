// A script file to run: either a temporary file written from a script's text, or the user's own
// file. Temporary files live in one folder per process that only this user can open (made on
// first use under a name nobody could have taken, and kept open, so no other process can plant
// or swap a file), each under a new name, and a file is removed when its holder goes. The user's
// own file is never removed. Making and removing a folder for every script cost more than the
// rest of a short script's launch on a journalled file system. The folder's name carries the
// process id of its maker ("Quavrel-<pid>-XXXXXX"), so that folders left by a process that was
// killed can be told from those of one still running.
#pragma once

#include <memory>
#include <optional>

#include <sys/types.h>

#include <QByteArray>
#include <QString>

class TempScriptHolder
{
public:
    ~TempScriptHolder();
    TempScriptHolder(const TempScriptHolder&) = delete;
    TempScriptHolder& operator=(const TempScriptHolder&) = delete;

    // The text with CR LF and CR line ends turned into LF, written as UTF-8 to a new executable
    // file named "<baseName>-<UUID>[.<extension>]". A holder without a path when the file could
    // not be written.
    static std::unique_ptr<TempScriptHolder>
    WithScript(const QString& script, const QString& baseName = QStringLiteral("Quavrel-Script"),
               const QString& extension = QString());
    // The same for bytes as they are (an image for an outside program, say); not executable.
    static std::unique_ptr<TempScriptHolder> WithContents(const QByteArray& bytes, const QString& baseName,
                                                          const QString& extension = QString());
    // The user's file at `path` (or none).
    static std::unique_ptr<TempScriptHolder> WithPath(const std::optional<QString>& path);
    // No file: only the command line.
    static std::unique_ptr<TempScriptHolder> WithShellCommand(const QString& command);

    // Removes the temporary folders, and the files in them, that processes of this user which no
    // longer exist left in the temporary folder. Returns how many it removed.
    static int RemoveAbandonedFolders();
    // Quitting: removes this process's folder when no file is left in it.
    static void RemoveProcessFolder();

    const std::optional<QString>& Path() const { return mPath; }
    bool IsUserFile() const { return mIsUserFile; }
    // The path in single quotes, each single quote in it written as '"'"'; empty without a path.
    QString ShellQuotedPath() const;
    // The command line given to "/bin/sh" after "-c".
    const std::optional<QString>& ShellCommand() const { return mShellCommand; }
    void SetShellCommand(const QString& command) { mShellCommand = command; }
    // The shell reads the file itself (a temporary script without an interpreter line): it is
    // given the path as its script file instead of a command line. This is the process the
    // command line would end in, less the shell that only finds out the file needs one.
    bool IsReadByShell() const { return mReadByShell; }
    void SetReadByShell(bool read) { mReadByShell = read; }
    // The name shown in messages; for a user file its file name unless set.
    QString DisplayName() const;
    void SetDisplayName(const QString& name) { mDisplayName = name; }

private:
    TempScriptHolder() = default;
    static std::unique_ptr<TempScriptHolder> Write(const QByteArray& bytes, const QString& baseName,
                                                   const QString& extension, mode_t mode);

    std::optional<QString> mPath;
    bool mIsUserFile = false;
    bool mReadByShell = false;
    std::optional<QString> mDisplayName;
    std::optional<QString> mShellCommand;
};
