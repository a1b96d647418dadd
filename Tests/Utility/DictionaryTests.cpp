// Persistent dictionaries in the test's own application-support folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "LogTestSupport.h"
#include "TestSupport.h"
#include "Defines/QVPreferences.h"
#include "Utility/Text/QVRegexExtension.h"
#include "Utility/Tokens/QVDictionary.h"

TEST(QVDictionary, NamesAndKeysIgnoreCaseAndAnEmptyValueDeletes)
{
    QVDictionary::SetValue(QStringLiteral("fruit"), QStringLiteral("Item 10"), QStringLiteral("pear"));
    QVDictionary::SetValue(QStringLiteral("FRUIT"), QStringLiteral("item 2"), QStringLiteral("apple"));
    QVDictionary::SetValue(QStringLiteral(" Fruit "), QStringLiteral("ITEM 2"), QStringLiteral("plum"));
    QVDictionary::SetValue(QStringLiteral("Trees"), QStringLiteral("oak "), QStringLiteral("tall"));
    QVDictionary::SetValue(QStringLiteral("Trees"), QStringLiteral("oak"), QStringLiteral("old"));

    EXPECT_EQ(QVDictionary::Dictionaries().size(), 2);
    // The last write keeps its letter case; digits sort by value.
    EXPECT_EQ(QVDictionary::Keys(QStringLiteral("Fruit")), (QStringList{QStringLiteral("ITEM 2"), QStringLiteral("Item 10")}));
    EXPECT_EQ(QVDictionary::Value(QStringLiteral("fRuIt"), QStringLiteral("Item 2")), QStringLiteral("plum"));
    EXPECT_EQ(QVDictionary::Value(QStringLiteral("Trees"), QStringLiteral("oak ")), QStringLiteral("tall"));

    QVDictionary::SetValue(QStringLiteral("Trees"), QStringLiteral("oak"), QString());
    QVDictionary::SetValue(QStringLiteral("Trees"), QStringLiteral("OAK "), QStringLiteral(""));
    EXPECT_EQ(QVDictionary::Dictionaries(), QStringList{QStringLiteral("fruit")});
    EXPECT_FALSE(QVDictionary::Value(QStringLiteral("Trees"), QStringLiteral("oak")));

    // Names must begin with a letter and hold only letters, digits, spaces and underscores.
    for (const char* name : {"", "  ", "2Fruit", "fruit-salad"})
    {
        EXPECT_FALSE(QVDictionary::ValidDictionaryName(QString::fromUtf8(name))) << name;
        QVDictionary::SetValue(QString::fromUtf8(name), QStringLiteral("k"), QStringLiteral("v"));
        EXPECT_TRUE(QVDictionary::Keys(QString::fromUtf8(name)).isEmpty());
    }
    EXPECT_EQ(QVDictionary::Dictionaries().size(), 1);
}

TEST(QVDictionary, ValidNamesFollowThePattern)
{
    const char* names[] = {"Fruit", " Fruit Bowl_2 ", "Café", "Ⅻ Club", "Zahl ٣", "𝒜lpha", "a\tb", "_a", "a-b",
                           "9a", "a.b", "ÿ", "名前", "a\u0301", "", " "};
    for (const char* name : names)
    {
        const QString text = QString::fromUtf8(name);
        const bool expected = !text.trimmed().isEmpty() &&
                              qvr::isMatchedByRegex(text.trimmed(), QStringLiteral(R"(\A\p{Alpha}[\p{alnum} _]*\z)"));
        EXPECT_EQ(QVDictionary::ValidDictionaryName(text).has_value(), expected) << name;
    }
}

namespace DictionaryTests
{

QString DatabasePath()
{
    return QVPreferences::FilePath(QStringLiteral("Quavrel Dictionaries.sqlite"));
}

QStringList FilesBesideDatabase()
{
    return QDir(QFileInfo(DatabasePath()).path()).entryList({QStringLiteral("Quavrel Dictionaries*")}, QDir::AllEntries);
}

// Sets and waits for the queued write; the completion's answer.
std::optional<bool> SetAndWait(const QString& dictionary, const QString& key, const QString& value)
{
    std::optional<bool> stored;
    if (!QVDictionary::SetValue(dictionary, key, value, [&](bool ok) { stored = ok; }))
        return std::nullopt;
    TestSupport::RunMainLoopUntil([&] { return stored.has_value(); });
    return stored;
}

class DictionaryFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVDictionary::RestartForTesting();
        for (const QString& name : FilesBesideDatabase())
        {
            const QString path = QFileInfo(DatabasePath()).path() + u'/' + name;
            QDir(path).removeRecursively();
            QFile::remove(path);
        }
    }
    void TearDown() override { QVDictionary::RestartForTesting(); }
};

TEST_F(DictionaryFile, ReadsSeeEarlierWritesOfTheSameThread)
{
    for (int i = 0; i < 200; ++i)
    {
        QVDictionary::SetValue(QStringLiteral("Counter"), QStringLiteral("n"), QString::number(i));
        ASSERT_EQ(QVDictionary::Value(QStringLiteral("counter"), QStringLiteral("N")), QString::number(i));
    }
    // An invalid name queues nothing and says so.
    EXPECT_FALSE(QVDictionary::SetValue(QStringLiteral("1x"), QStringLiteral("n"), QStringLiteral("v")));
}

TEST_F(DictionaryFile, AFailedWriteIsLoggedAndReported)
{
    EXPECT_EQ(SetAndWait(QStringLiteral("Kept"), QStringLiteral("k"), QStringLiteral("v")), true);
    QVDictionary::Finish();
    EXPECT_EQ(SetAndWait(QStringLiteral("Lost"), QStringLiteral("secret key"), QStringLiteral("secret value")), false);
    const QStringList lines = TestSupport::LogLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("Could not write the key \"secret key\" of the dictionary \"Lost\"")))
        << lines.join(u'\n').toStdString();
    EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("secret value")));
}

TEST_F(DictionaryFile, ADamagedFileIsMovedAsideAndReplaced)
{
    ASSERT_TRUE(TestSupport::WriteFile(DatabasePath(), QByteArray(4096, 'x')));
    EXPECT_EQ(SetAndWait(QStringLiteral("Fresh"), QStringLiteral("k"), QStringLiteral("v")), true);
    EXPECT_EQ(QVDictionary::Dictionaries(), QStringList{QStringLiteral("Fresh")});
    const QStringList files = FilesBesideDatabase();
    ASSERT_EQ(files.size(), 2) << files.join(u',').toStdString();
    EXPECT_TRUE(files.filter(QStringLiteral("(unreadable ")).size() == 1);
    EXPECT_EQ(TestSupport::ReadFile(QFileInfo(DatabasePath()).path() + u'/' + files.filter(QStringLiteral("unreadable")).first()),
              QByteArray(4096, 'x'));
}

TEST_F(DictionaryFile, AFileThatCannotBeOpenedForAnotherReasonStaysAndIsTriedAgain)
{
    TestSupport::ScopedTestClock clock;
    // A folder in the file's place: SQLite cannot open it, but it is not a damaged database.
    ASSERT_TRUE(QDir().mkpath(DatabasePath()));
    ASSERT_TRUE(TestSupport::WriteFile(DatabasePath() + QStringLiteral("/keep"), "user data"));
    EXPECT_EQ(SetAndWait(QStringLiteral("Later"), QStringLiteral("k"), QStringLiteral("v")), false);
    EXPECT_TRUE(QVDictionary::Dictionaries().isEmpty());
    EXPECT_EQ(FilesBesideDatabase(), QStringList{QStringLiteral("Quavrel Dictionaries.sqlite")});
    EXPECT_EQ(TestSupport::ReadFile(DatabasePath() + QStringLiteral("/keep")), QByteArray("user data"));

    // Once the obstacle is gone, a later operation opens the database.
    ASSERT_TRUE(QDir(DatabasePath()).removeRecursively());
    EXPECT_EQ(SetAndWait(QStringLiteral("Later"), QStringLiteral("k"), QStringLiteral("v")), false);
    clock.Advance(10);
    EXPECT_EQ(SetAndWait(QStringLiteral("Later"), QStringLiteral("k"), QStringLiteral("v")), true);
    EXPECT_EQ(QVDictionary::Value(QStringLiteral("Later"), QStringLiteral("k")), QStringLiteral("v"));
}

QV_TEST_CHILD(DictionaryReader)
{
    const std::optional<QString> value = QVDictionary::Value(arguments.value(0), arguments.value(1));
    QVDictionary::Finish();
    return value == arguments.value(2) ? 0 : 1;
}

TEST_F(DictionaryFile, AnotherProcessSeesTheData)
{
    EXPECT_EQ(SetAndWait(QStringLiteral("Shared"), QStringLiteral("Colour"), QStringLiteral("teal")), true);
    auto child = TestSupport::StartChild(QStringLiteral("DictionaryReader"),
                                         {QStringLiteral("SHARED"), QStringLiteral("colour"), QStringLiteral("teal")});
    ASSERT_TRUE(child);
    ASSERT_TRUE(child->waitForFinished(30000));
    EXPECT_EQ(child->exitCode(), 0) << child->readAllStandardError().toStdString();
}

} // namespace DictionaryTests
