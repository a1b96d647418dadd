// The Shortcuts list as a shortcuts tool of the test's own answers it: folders listed in a second
// shell only when there are any, names quoted for the shell, and the list kept fresh for a minute.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "Defines/QVPreferences.h"
#include "TestSupport.h"
#include "Utility/QVShortcuts/QVShortcuts.h"

namespace
{

// A tool that answers like the platform's and writes each call, with the shell it ran in, to
// calls.log beside itself.
const char kTool[] = "#!/bin/sh\n"
                     "echo \"$PPID $*\" >> \"$(dirname \"$0\")/calls.log\"\n"
                     "case \"$*\" in\n"
                     "  'list') printf 'C\\nA\\nD\\nB\\nE\\n' ;;\n"
                     "  'list --folders') printf \"F x\\nQ'uote \\$(x)\\n\" ;;\n"
                     "  'list --folder-name F x') printf 'C\\nD\\n' ;;\n"
                     "  \"list --folder-name Q'uote \\$(x)\") printf 'E\\n' ;;\n"
                     "esac\n";

class ShortcutsList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVShortcuts::ResetForTesting();
        mFolder = QDir::homePath() + QStringLiteral("/shortcuts tool");
        QDir().mkpath(mFolder);
        QFile::remove(mFolder + QStringLiteral("/calls.log"));
    }
    void TearDown() override
    {
        QVShortcuts::ResetForTesting();
        QVPreferences::Remove(QVPreferences::kShortcutsCommandID);
    }
    void UseTool(const QByteArray& script)
    {
        const QString path = mFolder + QStringLiteral("/tool");
        ASSERT_TRUE(TestSupport::WriteFile(path, script));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A path with a space: the setting names the program, it is no shell text.
        QVPreferences::Set(QVPreferences::kShortcutsCommandID, path);
    }
    QStringList Calls() const
    {
        QFile log(mFolder + QStringLiteral("/calls.log"));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(log.readAll()).split(u'\n');
        lines.removeAll(QString());
        return lines;
    }
    static std::vector<QVShortcut> Listed()
    {
        QVShortcuts::List();
        EXPECT_TRUE(TestSupport::RunMainLoopUntil([] { return !QVShortcuts::IsListing(); }));
        return QVShortcuts::List().value_or(std::vector<QVShortcut>{});
    }

    QString mFolder;
};

TEST_F(ShortcutsList, TopLevelNamesComeFirstThenEachFolders)
{
    UseTool(kTool);
    const std::vector<QVShortcut> expected = {
        {QString(), "A"}, {QString(), "B"}, {"F x", "C"}, {"F x", "D"}, {"Q'uote $(x)", "E"}};
    EXPECT_EQ(Listed(), expected);
    // Two calls in the first shell, one per folder in the second.
    const QStringList calls = Calls();
    ASSERT_EQ(calls.size(), 4) << calls.join(u'|').toStdString();
    const auto shell = [&](int i) { return calls[i].section(u' ', 0, 0); };
    EXPECT_EQ(calls[0].section(u' ', 1), QStringLiteral("list"));
    EXPECT_EQ(calls[1].section(u' ', 1), QStringLiteral("list --folders"));
    EXPECT_EQ(calls[3].section(u' ', 1), QStringLiteral("list --folder-name Q'uote $(x)"));
    EXPECT_EQ(shell(0), shell(1));
    EXPECT_EQ(shell(2), shell(3));
    EXPECT_NE(shell(1), shell(2));
}

TEST_F(ShortcutsList, WithoutFoldersOneShellRunsAndWithoutAToolTheListIsEmpty)
{
    UseTool("#!/bin/sh\necho \"$PPID $*\" >> \"$(dirname \"$0\")/calls.log\"\n"
            "[ \"$*\" = list ] && printf 'One\\n\\nTwo\\n'\n");
    const std::vector<QVShortcut> expected = {{QString(), "One"}, {QString(), "Two"}};
    EXPECT_EQ(Listed(), expected);
    EXPECT_EQ(Calls().size(), 2);

    QVShortcuts::ResetForTesting();
    QVPreferences::Set(QVPreferences::kShortcutsCommandID, mFolder + QStringLiteral("/absent"));
    EXPECT_EQ(QVShortcuts::List(), std::nullopt);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([] { return !QVShortcuts::IsListing(); }));
    EXPECT_EQ(QVShortcuts::List(), std::vector<QVShortcut>{});
}

TEST_F(ShortcutsList, AListingIsFreshForAMinuteAndInvalidatedOnActivation)
{
    TestSupport::ScopedTestClock clock;
    UseTool(kTool);
    Listed();
    const qsizetype once = Calls().size();
    const auto startsListing = [] {
        QVShortcuts::List();
        const bool started = QVShortcuts::IsListing();
        EXPECT_TRUE(TestSupport::RunMainLoopUntil([] { return !QVShortcuts::IsListing(); }));
        return started;
    };
    clock.Advance(60);
    EXPECT_FALSE(startsListing()) << "exactly a minute old is fresh";
    clock.Advance(1);
    // Stale: a listing starts, the old list is answered meanwhile, and a second call adds none.
    EXPECT_EQ(QVShortcuts::List().value_or(std::vector<QVShortcut>{}).size(), 5u);
    EXPECT_TRUE(QVShortcuts::IsListing());
    QVShortcuts::List();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([] { return !QVShortcuts::IsListing(); }));
    EXPECT_EQ(Calls().size(), 2 * once);
    QVShortcuts::InvalidateCache();
    EXPECT_TRUE(startsListing());
    EXPECT_EQ(Calls().size(), 3 * once);
}

} // namespace
