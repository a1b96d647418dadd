#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "OutsidePrograms.h"
#include "Platform/DesktopEntries.h"
#include "TestSupport.h"

using TestSupport::OutsideProgram;

using Platform::DesktopEntries;

namespace
{

QString Folder(const QString& name)
{
    const QString path = QDir::homePath() + u'/' + name;
    QDir().mkpath(path);
    return path;
}

void WriteEntry(const QString& folder, const QString& file, const QString& body)
{
    ASSERT_TRUE(TestSupport::WriteFile(folder + u'/' + file, body.toUtf8()));
}

QString Entry(const QString& name, const QString& exec, const QString& more = {})
{
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n%3").arg(name, exec, more);
}

} // namespace

TEST(DesktopEntries, ExecWordsFollowTheQuotingRules)
{
    const struct
    {
        const char* exec;
        QStringList words;
    } cases[] = {
        {"xterm", {"xterm"}},
        {"python3 /opt/ledger.py %U", {"python3", "/opt/ledger.py"}},
        {R"("/opt/My App/run" --name "a \"b\"" %f)", {"/opt/My App/run", "--name", R"(a "b")"}},
        {"sh -c 'x' 100%%", {"sh", "-c", "'x'", "100%"}},
        {"prog\\sarg", {"prog", "arg"}},
        {R"(run "a \\\\ b")", {"run", "a \\ b"}},
        {"", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.exec);
        EXPECT_EQ(Platform::SplitExec(QString::fromUtf8(c.exec)), c.words);
    }
}

// Launching with files: list codes take every item, single codes start one program per item,
// and a code without items adds no empty argument.
TEST(DesktopEntries, ExecFieldCodesTakeTheItemsGiven)
{
    const QStringList two{QStringLiteral("/home/u/a b.txt"), QStringLiteral("/home/u/c.txt")};
    const struct
    {
        const char* exec;
        QStringList items;
        QList<QStringList> commands;
    } cases[] = {
        {"edit %F", two, {{"edit", "/home/u/a b.txt", "/home/u/c.txt"}}},
        {"view %U --new", two, {{"view", "/home/u/a b.txt", "/home/u/c.txt", "--new"}}},
        {"edit %f", two, {{"edit", "/home/u/a b.txt"}, {"edit", "/home/u/c.txt"}}},
        {"edit --file=%u", {"/x"}, {{"edit", "--file=/x"}}},
        {"edit %f %F", two, {{"edit", "/home/u/a b.txt", "/home/u/a b.txt", "/home/u/c.txt"}}},
        {"edit %F", {}, {{"edit"}}},
        {"edit %f -- %c %k %i %% %d", {}, {{"edit", "--", "Editor", "/apps/edit.desktop", "%"}}},
        // An item is one argument whatever it holds: nothing is read by a shell.
        {"sh -c 'echo' %F", {"; rm -rf ~"}, {{"sh", "-c", "'echo'", "; rm -rf ~"}}},
        {"", two, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.exec);
        EXPECT_EQ(Platform::ExpandExec(QString::fromUtf8(c.exec), c.items, QStringLiteral("Editor"),
                                       QStringLiteral("/apps/edit.desktop")),
                  c.commands);
    }
}

// StartupWMClass wins over an entry named like the class, which wins over the Exec line; the Exec
// line names a program only with the arguments it writes, so the entry of one script does not name
// every program of its interpreter.
TEST(DesktopEntries, WindowsFindTheirEntryByClassThenIDThenCommand)
{
    const QString home = Folder(QStringLiteral("entries/home"));
    const QString system = Folder(QStringLiteral("entries/system"));
    const QString sh = QStandardPaths::findExecutable(OutsideProgram("sh"));
    ASSERT_FALSE(sh.isEmpty());
    WriteEntry(home, QStringLiteral("ledger.desktop"),
               Entry(QStringLiteral("Ledger"), QStringLiteral("sh /opt/ledger.sh %F"), QStringLiteral("StartupWMClass=QvLedger\n")));
    WriteEntry(home, QStringLiteral("qvnotes.desktop"), Entry(QStringLiteral("Notes"), QStringLiteral("notes-not-installed")));
    QDir().mkpath(home + QStringLiteral("/tools"));
    WriteEntry(home + QStringLiteral("/tools"), QStringLiteral("plain.desktop"), Entry(QStringLiteral("Plain Shell"), sh));
    // Hidden by the user's entry of the same ID.
    WriteEntry(system, QStringLiteral("ledger.desktop"), Entry(QStringLiteral("System Ledger"), QStringLiteral("ledger")));
    // Deleted by the user.
    WriteEntry(home, QStringLiteral("gone.desktop"), Entry(QStringLiteral("Gone"), QStringLiteral("gone"), QStringLiteral("Hidden=true\n")));
    WriteEntry(system, QStringLiteral("link.desktop"), QStringLiteral("[Desktop Entry]\nType=Link\nName=Link\nURL=x\n"));
    DesktopEntries entries({home, system});

    const struct
    {
        const char* name;
        QString instance, wmClass;
        QStringList commandLine;
        const char* expected; // "" no entry
        const char* id;
    } cases[] = {
        {"StartupWMClass", QStringLiteral("ledger"), QStringLiteral("QvLedger"), {}, "Ledger", "ledger"},
        {"ID like the class, any case", QStringLiteral("x"), QStringLiteral("QVNotes"), {}, "Notes", "qvnotes"},
        {"ID like the instance", QStringLiteral("gone"), QString(), {}, "", ""},
        {"Exec with its arguments", QString(), QString(), {sh, QStringLiteral("/opt/ledger.sh"), QStringLiteral("f")}, "Ledger", "ledger"},
        {"Exec without arguments takes any", QString(), QString(), {sh, QStringLiteral("/opt/other.sh")}, "Plain Shell", "tools-plain"},
        {"another program", QString(), QString(), {QStringLiteral("/bin/true")}, "", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString executable = c.commandLine.isEmpty() ? QString() : c.commandLine.front();
        const auto found = entries.Find(c.instance, c.wmClass, executable, c.commandLine);
        EXPECT_EQ(found ? found->name : QString(), QString::fromUtf8(c.expected));
        EXPECT_EQ(found ? found->id : QString(), QString::fromUtf8(c.id));
    }
}

// The folders are read once; a look-up reads them again only after an entry came or went, in a
// folder that existed before or in one that did not.
TEST(DesktopEntries, FoldersAreReadAgainOnlyAfterTheyChange)
{
    const QString home = Folder(QStringLiteral("watched/home"));
    const QString later = QDir::homePath() + QStringLiteral("/watched/later");
    WriteEntry(home, QStringLiteral("one.desktop"), Entry(QStringLiteral("One"), QStringLiteral("one")));
    DesktopEntries entries({home, later});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(entries.Find(QString(), QStringLiteral("one"), {}, {})->name, QStringLiteral("One"));
    EXPECT_EQ(entries.Reads(), 1);

    // Written as editors and installers write: a new file renamed into place.
    WriteEntry(home, QStringLiteral("two.desktop.tmp"), Entry(QStringLiteral("Two"), QStringLiteral("two")));
    ASSERT_TRUE(QFile::rename(home + QStringLiteral("/two.desktop.tmp"), home + QStringLiteral("/two.desktop")));
    EXPECT_EQ(entries.Find(QString(), QStringLiteral("two"), {}, {})->name, QStringLiteral("Two"));
    EXPECT_EQ(entries.Reads(), 2);

    QDir().mkpath(later);
    WriteEntry(later, QStringLiteral("three.desktop"), Entry(QStringLiteral("Three"), QStringLiteral("three")));
    EXPECT_EQ(entries.Find(QString(), QStringLiteral("three"), {}, {})->name, QStringLiteral("Three"));
    ASSERT_TRUE(QFile::remove(home + QStringLiteral("/one.desktop")));
    EXPECT_FALSE(entries.Find(QString(), QStringLiteral("one"), {}, {}));
    EXPECT_EQ(entries.Reads(), 4);
}

// An entry over the size bound is skipped without being read (a 200 MB one as a sparse file),
// and a change reads again only the entry that changed.
TEST(DesktopEntries, HugeEntriesAreSkippedAndOnlyChangedEntriesAreReadAgain)
{
    const QString folder = Folder(QStringLiteral("bounded/applications"));
    for (int i = 0; i < 20; ++i)
        WriteEntry(folder, QStringLiteral("app%1.desktop").arg(i),
                   Entry(QStringLiteral("App %1").arg(i), QStringLiteral("app%1").arg(i)));
    {
        QFile huge(folder + QStringLiteral("/huge.desktop"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.write(Entry(QStringLiteral("Huge"), QStringLiteral("huge")).toUtf8()) > 0);
        ASSERT_TRUE(huge.resize(qint64(200) * 1000 * 1000));
    }
    DesktopEntries entries({folder});
    EXPECT_EQ(entries.Find(QString(), QStringLiteral("app3"), {}, {})->name, QStringLiteral("App 3"));
    EXPECT_FALSE(entries.Find(QString(), QStringLiteral("huge"), {}, {}));
    EXPECT_EQ(entries.EntryFileReads(), 20) << "the huge entry is never read";

    WriteEntry(folder, QStringLiteral("app7.desktop"), Entry(QStringLiteral("App Seven"), QStringLiteral("app7")));
    EXPECT_EQ(entries.Find(QString(), QStringLiteral("app7"), {}, {})->name, QStringLiteral("App Seven"));
    EXPECT_EQ(entries.Find(QString(), QStringLiteral("app3"), {}, {})->name, QStringLiteral("App 3"));
    EXPECT_EQ(entries.Reads(), 2);
    EXPECT_EQ(entries.EntryFileReads(), 21) << "only the changed entry is read again";
}
