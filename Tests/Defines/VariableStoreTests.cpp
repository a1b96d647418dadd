// The variable store: global variables in the database, in-memory password, Local and
// Instance variables, special values, listing, cleaning at start and opening failures.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Defines/QVVariables.h"
#include "Platform/Platform.h"
#include "TestSupport.h"
#include "LogTestSupport.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"
#include "XCAF/XSQLiteDatabase.h"

namespace
{

const QUuid kVariableStoreGroup = QUuid::fromString(QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"));
const QUuid kVariableStoreMacro = QUuid::fromString(QStringLiteral("11111111-2222-3333-4444-555555555555"));
const QUuid kOtherMacro = QUuid::fromString(QStringLiteral("11111111-2222-3333-4444-666666666666"));
const QUuid kVariableStoreOtherGroup = QUuid::fromString(QStringLiteral("AAAAAAAA-0000-0000-0000-000000000001"));
const VariableInstanceInformation kScope(kVariableStoreGroup, kVariableStoreMacro);
const VariableInstanceInformation kNull;
const QString& kTag = QVVariables::kFromEngineAction;

bool ContainsLine(const QStringList& lines, const QString& fragment)
{
    return std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(fragment); });
}

class VariableStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVVariables::Finish();
        RemoveDatabaseFiles();
        QVVariables::Start();
    }

    void TearDown() override
    {
        QVVariables::ExecutionAllFinished();
        QVVariables::Finish();
        Platform::SetProcessRole(Platform::ProcessRole::Engine);
    }

    static void RemoveDatabaseFiles()
    {
        const QFileInfo database(QVVariables::DatabasePath());
        QDir folder = database.dir();
        for (const QString& name : folder.entryList({QStringLiteral("Quavrel Variables*")}, QDir::Files))
            folder.remove(name);
    }

    // A second connection to the file, as the other program would have.
    static std::unique_ptr<XSQLiteDatabase> Raw()
    {
        auto database = std::make_unique<XSQLiteDatabase>(QVVariables::DatabasePath());
        EXPECT_TRUE(database->Open());
        database->MakeCollation(QStringLiteral("UNOCASE"), QVVariables::UnocaseCollation);
        return database;
    }

    static qint64 Scalar(XSQLiteDatabase& database, const QString& sql, std::initializer_list<XSQLiteValue> args = {})
    {
        XSQLiteResultSet rows = database.ExecuteQuery(sql, args);
        return rows.IsValid() && rows.Next() ? rows.LongLongIntForColumn(0) : -1;
    }

    static qint64 ChangeCount(const QString& tag)
    {
        auto raw = Raw();
        return Scalar(*raw, QStringLiteral("SELECT count FROM changes WHERE name = ?"), {tag});
    }

    // Sets and waits for the queued write to report back.
    static bool SetAndWait(const VariableInstanceInformation& scope, const QString& name, const QString& value,
                           const QString& tag = QVVariables::kFromEngineAction)
    {
        std::optional<bool> stored;
        if (!QVVariables::Set(scope, name, value, tag, [&](bool result) { stored = result; }))
            return false;
        EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return stored.has_value(); }));
        return stored.value_or(false);
    }

    static QString Get(const VariableInstanceInformation& scope, const QString& name)
    {
        return *QVVariables::GetWithPassword(scope, name, QVVariables::AllowNil::No);
    }
};

TEST_F(VariableStore, ReadSeesTheWriteBeforeIt)
{
    EXPECT_TRUE(QVVariables::Set(kNull, QStringLiteral("Greeting"), QStringLiteral("Hello"), kTag));
    EXPECT_EQ(Get(kNull, QStringLiteral("Greeting")), QStringLiteral("Hello"));
    EXPECT_EQ(Get(kNull, QStringLiteral(" greeting ")), QStringLiteral("Hello"));

    // Missing: empty, or nullopt when nil is allowed.
    EXPECT_EQ(Get(kNull, QStringLiteral("Missing")), QStringLiteral(""));
    EXPECT_FALSE(QVVariables::GetWithPassword(kNull, QStringLiteral("Missing"), QVVariables::AllowNil::Yes));

    // An invalid name is neither written nor read.
    EXPECT_FALSE(QVVariables::Set(kNull, QStringLiteral("1st"), QStringLiteral("x"), kTag));
    EXPECT_FALSE(QVVariables::GetWithPassword(kNull, QStringLiteral("1st"), QVVariables::AllowNil::Yes));

    QVVariables::Append(kNull, QStringLiteral("Greeting"), QStringLiteral(", World"), kTag);
    EXPECT_EQ(Get(kNull, QStringLiteral("Greeting")), QStringLiteral("Hello, World"));
    QVVariables::Remove(kNull, QStringLiteral("Greeting"), kTag);
    EXPECT_FALSE(QVVariables::GetWithPassword(kNull, QStringLiteral("Greeting"), QVVariables::AllowNil::Yes));
}

TEST_F(VariableStore, OneRowPerCaseInsensitiveNameAndCountedChanges)
{
    const qint64 before = ChangeCount(kTag);
    EXPECT_EQ(before, 1);
    EXPECT_TRUE(SetAndWait(kNull, QStringLiteral("ärger name"), QStringLiteral("first")));
    EXPECT_TRUE(SetAndWait(kNull, QStringLiteral("ÄRGER NAME"), QStringLiteral("second")));
    EXPECT_TRUE(SetAndWait(kNull, QStringLiteral("Other"), QStringLiteral("x"), QVVariables::kFromEngineUnitTest));

    auto raw = Raw();
    EXPECT_EQ(Scalar(*raw, QStringLiteral("SELECT count(*) FROM variables")), 2);
    {
        XSQLiteResultSet rows = raw->ExecuteQuery(QStringLiteral("SELECT name, value FROM variables WHERE name = ?"),
                                                  {QStringLiteral("Ärger Name")});
        ASSERT_TRUE(rows.Next());
        EXPECT_EQ(rows.StringForColumn(0), QStringLiteral("ÄRGER NAME"));
        EXPECT_EQ(rows.StringForColumn(1), QStringLiteral("second"));
    }
    EXPECT_EQ(ChangeCount(kTag), before + 2);
    EXPECT_EQ(ChangeCount(QVVariables::kFromEngineUnitTest), 2);

    // The count wraps from 1000000 back to 1.
    EXPECT_TRUE(raw->ExecuteUpdate(QStringLiteral("UPDATE changes SET count = 1000000 WHERE name = ?"), {kTag}));
    raw.reset();
    EXPECT_TRUE(SetAndWait(kNull, QStringLiteral("Other"), QStringLiteral("y")));
    EXPECT_EQ(ChangeCount(kTag), 1);
}

// Reads are served from memory while the file is unchanged; the other program writes the same
// file, and its writes must show at the very next read, whatever was read before.
TEST_F(VariableStore, NextReadSeesAnotherConnectionsWrite)
{
    EXPECT_TRUE(SetAndWait(kNull, QStringLiteral("Shared"), QStringLiteral("ours")));
    EXPECT_TRUE(SetAndWait(kNull, QStringLiteral("Ärger"), QStringLiteral("case")));
    for (int pass = 0; pass < 2; ++pass)
    {
        EXPECT_EQ(Get(kNull, QStringLiteral("Shared")), QStringLiteral("ours"));
        EXPECT_EQ(Get(kNull, QStringLiteral("ÄRGER")), QStringLiteral("case"));
        EXPECT_FALSE(QVVariables::GetWithPassword(kNull, QStringLiteral("Absent"), QVVariables::AllowNil::Yes));
    }

    auto raw = Raw();
    ASSERT_TRUE(raw->ExecuteUpdate(QStringLiteral("UPDATE variables SET value = 'theirs' WHERE name = 'shared'")));
    ASSERT_TRUE(raw->ExecuteUpdate(QStringLiteral("INSERT INTO variables VALUES( 'absent' , 'now here' )")));
    ASSERT_TRUE(raw->ExecuteUpdate(QStringLiteral("DELETE FROM variables WHERE name = 'ärger'")));
    EXPECT_EQ(Get(kNull, QStringLiteral("Shared")), QStringLiteral("theirs"));
    EXPECT_EQ(Get(kNull, QStringLiteral("Absent")), QStringLiteral("now here"));
    EXPECT_FALSE(QVVariables::GetWithPassword(kNull, QStringLiteral("Ärger"), QVVariables::AllowNil::Yes));

    // Our own write after theirs wins, and theirs after ours again.
    EXPECT_TRUE(SetAndWait(kNull, QStringLiteral("Shared"), QStringLiteral("ours again")));
    EXPECT_EQ(Get(kNull, QStringLiteral("Shared")), QStringLiteral("ours again"));
    ASSERT_TRUE(raw->ExecuteUpdate(QStringLiteral("UPDATE variables SET value = 'last' WHERE name = 'Shared'")));
    EXPECT_EQ(Get(kNull, QStringLiteral("Shared")), QStringLiteral("last"));
}

// The list of every variable (which each script launch asks for) is kept once read: our own
// writes, deletions and new spellings must show in it at once, and so must the other program's.
TEST_F(VariableStore, ListAfterAListingFollowsEveryWrite)
{
    const auto list = [] { return QVVariables::List(kNull, QVVariables::IncludeLocalVariables::No); };
    EXPECT_TRUE(SetAndWait(kNull, QStringLiteral("Alpha"), QStringLiteral("1")));
    EXPECT_TRUE(SetAndWait(kNull, QStringLiteral("Beta"), QStringLiteral("2")));
    EXPECT_EQ(list(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));

    EXPECT_TRUE(SetAndWait(kNull, QStringLiteral("Gamma"), QStringLiteral("3")));
    EXPECT_TRUE(SetAndWait(kNull, QStringLiteral("Alpha"), QStringLiteral("")));
    EXPECT_TRUE(SetAndWait(kNull, QStringLiteral("BETA"), QStringLiteral("two")));
    EXPECT_EQ(list(), (QStringList{QStringLiteral("BETA"), QStringLiteral("Gamma")}));
    // A name the listing read is answered from it, absent ones too.
    EXPECT_EQ(Get(kNull, QStringLiteral("beta")), QStringLiteral("two"));
    EXPECT_FALSE(QVVariables::GetWithPassword(kNull, QStringLiteral("Alpha"), QVVariables::AllowNil::Yes));

    auto raw = Raw();
    ASSERT_TRUE(raw->ExecuteUpdate(QStringLiteral("INSERT INTO variables VALUES( 'Delta' , 'theirs' )")));
    ASSERT_TRUE(raw->ExecuteUpdate(QStringLiteral("DELETE FROM variables WHERE name = 'gamma'")));
    EXPECT_EQ(list(), (QStringList{QStringLiteral("BETA"), QStringLiteral("Delta")}));
    EXPECT_EQ(Get(kNull, QStringLiteral("Delta")), QStringLiteral("theirs"));
    EXPECT_FALSE(QVVariables::GetWithPassword(kNull, QStringLiteral("Gamma"), QVVariables::AllowNil::Yes));
}

// A name in the database and in a Local, Instance or password table is listed once, in the
// database's spelling, and not at all where any table holds it deleted: on the listing that
// reads the table and on the one answered from memory.
TEST_F(VariableStore, ListMergesTablesByNameIgnoringCase)
{
    EXPECT_TRUE(SetAndWait(kScope, QStringLiteral("LOCAL SHARED"), QStringLiteral("mine")));
    EXPECT_TRUE(SetAndWait(kScope, QStringLiteral("local gone"), QStringLiteral("mine")));
    EXPECT_TRUE(SetAndWait(kScope, QStringLiteral("Instance Dropped"), QVVariables::kDeleteValue));
    EXPECT_TRUE(SetAndWait(kScope, QStringLiteral("Local Only"), QStringLiteral("mine")));
    EXPECT_TRUE(SetAndWait(kNull, QStringLiteral("Mail PW"), QStringLiteral("secret")));
    EXPECT_TRUE(SetAndWait(kNull, QStringLiteral("Global Only"), QStringLiteral("g")));
    EXPECT_TRUE(SetAndWait(kNull, QStringLiteral("Global Gone"), QVVariables::kDeleteValue));
    auto raw = Raw();
    for (const char* row : {"'Local Shared', 'theirs'", "'Local Gone', '%Delete%'", "'instance dropped', 'theirs'",
                            "'MAIL pw', 'theirs'"})
        ASSERT_TRUE(raw->ExecuteUpdate(QStringLiteral("INSERT INTO variables VALUES( %1 )").arg(QLatin1String(row))));
    ASSERT_EQ(QVVariables::kDeleteValue, QStringLiteral("%Delete%"));

    const QStringList expected{QStringLiteral("Global Only"), QStringLiteral("Local Only"),
                               QStringLiteral("Local Shared"), QStringLiteral("MAIL pw")};
    for (const char* listing : {"read from the table", "kept in memory"})
    {
        SCOPED_TRACE(listing);
        EXPECT_EQ(QVVariables::List(kScope, QVVariables::IncludeLocalVariables::Yes), expected);
    }
    EXPECT_EQ(QVVariables::List(kScope, QVVariables::IncludeLocalVariables::No),
              (QStringList{QStringLiteral("Global Only"), QStringLiteral("instance dropped"),
                           QStringLiteral("Local Shared"), QStringLiteral("MAIL pw")}));
}

TEST_F(VariableStore, DeleteValueIsStoredButReadsAsNothing)
{
    EXPECT_TRUE(SetAndWait(kNull, QStringLiteral("Gone"), QVVariables::kDeleteValue));
    EXPECT_TRUE(SetAndWait(kNull, QStringLiteral("Kept"), QStringLiteral("value")));
    EXPECT_EQ(Get(kNull, QStringLiteral("Gone")), QStringLiteral(""));
    EXPECT_FALSE(QVVariables::GetWithPassword(kNull, QStringLiteral("Gone"), QVVariables::AllowNil::Yes));
    EXPECT_EQ(QVVariables::List(kNull, QVVariables::IncludeLocalVariables::Yes), QStringList{QStringLiteral("Kept")});

    QVVariables::Finish();
    QVVariables::Start();
    auto raw = Raw();
    EXPECT_EQ(Scalar(*raw, QStringLiteral("SELECT count(*) FROM variables WHERE name = 'Gone'")), 1);
}

TEST_F(VariableStore, PasswordsStayInMemoryAndConceal)
{
    const QString secret = QStringLiteral("correct horse battery staple");
    ScopedLogPreferences log({{QStringLiteral("Debug"), QStringLiteral("all")}});

    EXPECT_EQ(QVVariables::GetConcealPassword(kNull, QStringLiteral("Mail PW")), QStringLiteral("Password"));
    EXPECT_EQ(Get(kNull, QStringLiteral("Mail PW")), QStringLiteral(""));

    EXPECT_TRUE(SetAndWait(kNull, QStringLiteral("Mail PW"), secret));
    EXPECT_EQ(QVVariables::GetConcealPassword(kNull, QStringLiteral("mail pw")), QStringLiteral("Password"));
    EXPECT_EQ(Get(kNull, QStringLiteral("MAIL PW")), secret);
    EXPECT_TRUE(SetAndWait(kNull, QStringLiteral("Mail PW"), QVVariables::kDeleteValue));
    EXPECT_EQ(QVVariables::GetConcealPassword(kNull, QStringLiteral("Mail PW")), QStringLiteral(""));
    EXPECT_TRUE(SetAndWait(kNull, QStringLiteral("Mail PW"), secret));

    // Listed, but never written to the database or the log.
    EXPECT_TRUE(QVVariables::List(kNull, QVVariables::IncludeLocalVariables::No).contains(QStringLiteral("Mail PW")));
    QVVariables::Finish();
    const QByteArray needle = secret.toUtf8();
    const QDir folder = QFileInfo(QVVariables::DatabasePath()).dir();
    for (const QString& name : folder.entryList(QDir::Files))
        EXPECT_FALSE(TestSupport::ReadFile(folder.filePath(name)).contains(needle)) << name.toStdString();
    EXPECT_FALSE(TestSupport::ReadFile(LogFilePath()).contains(needle));
    QVVariables::Start();
}

TEST_F(VariableStore, LocalAndInstanceVariablesNeedTheirScope)
{
    // No macro instance: not stored, and the writer is told so.
    EXPECT_FALSE(SetAndWait(VariableInstanceInformation(kVariableStoreGroup, QUuid()), QStringLiteral("Local Name"),
                            QStringLiteral("x")));
    EXPECT_EQ(Get(VariableInstanceInformation(kVariableStoreGroup, QUuid()), QStringLiteral("Local Name")), QStringLiteral(""));
    EXPECT_FALSE(SetAndWait(VariableInstanceInformation(QUuid(), kVariableStoreMacro), QStringLiteral("Instance Name"),
                            QStringLiteral("x")));

    EXPECT_TRUE(SetAndWait(kScope, QStringLiteral("Local Name"), QStringLiteral("mine")));
    EXPECT_TRUE(SetAndWait(kScope, QStringLiteral("Instance Name"), QStringLiteral("ours")));
    const VariableInstanceInformation sibling(kVariableStoreGroup, kOtherMacro);
    const VariableInstanceInformation stranger(kVariableStoreOtherGroup, kOtherMacro);
    EXPECT_EQ(Get(kScope, QStringLiteral("local name")), QStringLiteral("mine"));
    EXPECT_EQ(Get(sibling, QStringLiteral("Local Name")), QStringLiteral(""));
    EXPECT_EQ(Get(sibling, QStringLiteral("Instance Name")), QStringLiteral("ours"));
    EXPECT_EQ(Get(stranger, QStringLiteral("Instance Name")), QStringLiteral(""));

    // Neither reaches the database; List shows them only when asked.
    EXPECT_EQ(QVVariables::List(kScope, QVVariables::IncludeLocalVariables::No), QStringList());
    EXPECT_EQ(QVVariables::List(kScope, QVVariables::IncludeLocalVariables::Yes),
              (QStringList{QStringLiteral("Instance Name"), QStringLiteral("Local Name")}));

    QVVariables::ExecutionMacroInstanceFinished(kVariableStoreGroup, kVariableStoreMacro);
    EXPECT_EQ(Get(kScope, QStringLiteral("Local Name")), QStringLiteral(""));
    EXPECT_EQ(Get(kScope, QStringLiteral("Instance Name")), QStringLiteral("ours"));
    QVVariables::ExecutionGroupFinished(kVariableStoreGroup);
    EXPECT_EQ(Get(kScope, QStringLiteral("Instance Name")), QStringLiteral(""));
}

TEST_F(VariableStore, ListSortsForDisplay)
{
    for (const char* name : {"Var10", "var2", "Apple", "Var1"})
        QVVariables::Set(kNull, QString::fromLatin1(name), QStringLiteral("x"), kTag);
    EXPECT_EQ(QVVariables::List(kNull, QVVariables::IncludeLocalVariables::No),
              (QStringList{"Apple", "Var1", "var2", "Var10"}));
}

TEST_F(VariableStore, SpecialValuesPerGroup)
{
    QVVariables::SetExecutionGroupSpecialValue(kScope, kQVVariablesResultButton, QStringLiteral("OK"));
    QVVariables::SetExecutionGroupSpecialValue(kScope, kQVVariablesLastFoundImage, QStringLiteral("image"));
    EXPECT_EQ(QVVariables::GetExecutionGroupSpecialValue(kScope, kQVVariablesResultButton), QStringLiteral("OK"));
    EXPECT_EQ(QVVariables::GetExecutionGroupSpecialValue(kScope, kQVVariablesLastFoundImage), QStringLiteral("image"));
    EXPECT_EQ(QVVariables::GetExecutionGroupSpecialValue(kScope, kQVVariablesAlertButton), QStringLiteral(""));
    EXPECT_EQ(Get(kNull, QStringLiteral("Result Button")), QStringLiteral("OK"));
    // The last found image is not a variable.
    EXPECT_EQ(QVVariables::List(kNull, QVVariables::IncludeLocalVariables::No),
              QStringList{QStringLiteral("Result Button")});

    EXPECT_EQ(QVVariables::GetExecutionGroupSpecialValue(VariableInstanceInformation(kVariableStoreOtherGroup, QUuid()),
                                                         kQVVariablesResultButton),
              QStringLiteral(""));
    QVVariables::ExecutionGroupFinished(kVariableStoreGroup);
    EXPECT_EQ(QVVariables::GetExecutionGroupSpecialValue(kScope, kQVVariablesResultButton), QStringLiteral(""));
}

TEST_F(VariableStore, CleaningAtStartRemovesWhatDoesNotBelong)
{
    QVVariables::Finish();
    {
        auto raw = Raw();
        const char* rows[][2] = {{"Good", "kept"},   {"1Digit", "x"},  {"Empty", ""},       {"Secret PW", "x"},
                                 {"LocalX", "x"},    {" Padded", "x"}, {"Also Good", "%Delete%"}};
        for (const auto& row : rows)
            ASSERT_TRUE(raw->ExecuteUpdate(QStringLiteral("INSERT INTO variables VALUES( ? , ? )"),
                                           {QString::fromLatin1(row[0]), QString::fromLatin1(row[1])}));
        ASSERT_TRUE(raw->ExecuteUpdate(QStringLiteral("INSERT INTO variables VALUES( 'Nothing' , NULL )")));
    }
    ScopedLogPreferences log({});
    QVVariables::Start();
    EXPECT_EQ(QVVariables::List(kNull, QVVariables::IncludeLocalVariables::No), QStringList{QStringLiteral("Good")});
    EXPECT_TRUE(ContainsLine(ScopedLogPreferences::Lines(), QStringLiteral("Removing extraneous variables in rows 2,3,4,5,6,8")));
    auto raw = Raw();
    EXPECT_EQ(Scalar(*raw, QStringLiteral("SELECT count(*) FROM variables")), 2);
}

TEST_F(VariableStore, FailedStatementIsReportedToTheWriter)
{
    {
        auto raw = Raw();
        ASSERT_TRUE(raw->ExecuteUpdate(QStringLiteral("DROP TABLE variables")));
    }
    ScopedLogPreferences log({});
    EXPECT_FALSE(SetAndWait(kNull, QStringLiteral("Lost"), QStringLiteral("value")));
    const QStringList lines = ScopedLogPreferences::Lines();
    EXPECT_TRUE(ContainsLine(lines, QStringLiteral("Assertion Failed: INSERT OR REPLACE INTO variables")));
    EXPECT_TRUE(ContainsLine(lines, QStringLiteral("FMMDB error 1: no such table: variables")));
    // The change was not counted.
    EXPECT_EQ(ChangeCount(kTag), 1);
}

TEST_F(VariableStore, FilesArePrivate)
{
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(QVVariables::DatabasePath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(QVVariables::DatabasePath()).path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A file or folder left readable by others is tightened at the next start.
    QVVariables::Finish();
    ::chmod(QFile::encodeName(QVVariables::DatabasePath()).constData(), 0644);
    ::chmod(QFile::encodeName(QFileInfo(QVVariables::DatabasePath()).path()).constData(), 0755);
    QVVariables::Start();
    ASSERT_EQ(::stat(QFile::encodeName(QVVariables::DatabasePath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(QVVariables::DatabasePath()).path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(VariableStore, CorruptDatabaseIsMovedAsideNotLost)
{
    TestSupport::PrivateBus(); // the notice goes to the session bus
    QVVariables::Finish();
    RemoveDatabaseFiles();
    const QByteArray junk = QByteArray("this is not a database, but it is the user's file\n").repeated(200);
    ASSERT_TRUE(TestSupport::WriteFile(QVVariables::DatabasePath(), junk));

    ScopedLogPreferences log({});
    QVVariables::Start();
    const QStringList lines = ScopedLogPreferences::Lines();
    EXPECT_TRUE(ContainsLine(lines, QStringLiteral("Could not open Variables db ") + QVVariables::DatabasePath()));
    EXPECT_TRUE(ContainsLine(lines, QStringLiteral("Could not open the Variables database.")));
    EXPECT_FALSE(ContainsLine(lines, QStringLiteral("Really could not open")));

    const QDir folder = QFileInfo(QVVariables::DatabasePath()).dir();
    const QStringList aside = folder.entryList({QStringLiteral("Quavrel Variables (unreadable *).sqlite")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(TestSupport::ReadFile(folder.filePath(aside.first())), junk);

    // The new database works.
    EXPECT_TRUE(SetAndWait(kNull, QStringLiteral("Fresh"), QStringLiteral("start")));
    EXPECT_EQ(Get(kNull, QStringLiteral("Fresh")), QStringLiteral("start"));
}

TEST_F(VariableStore, BusyDatabaseIsWaitedForNotReplaced)
{
    QVVariables::Finish();
    auto raw = Raw();
    ASSERT_TRUE(raw->ExecuteUpdate(QStringLiteral("INSERT INTO variables VALUES( 'Before' , 'kept' )")));
    ASSERT_TRUE(raw->ExecuteStatements(QStringLiteral("BEGIN EXCLUSIVE TRANSACTION")));
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        raw->ExecuteStatements(QStringLiteral("COMMIT"));
    });
    ScopedLogPreferences log({});
    QVVariables::Start();
    release.join();
    EXPECT_FALSE(ContainsLine(ScopedLogPreferences::Lines(), QStringLiteral("Could not open")));
    EXPECT_EQ(Get(kNull, QStringLiteral("Before")), QStringLiteral("kept"));
    const QDir folder = QFileInfo(QVVariables::DatabasePath()).dir();
    EXPECT_TRUE(folder.entryList({QStringLiteral("*unreadable*")}).isEmpty());
}

TEST_F(VariableStore, ListenersDecideWhatIsAnnounced)
{
    ASSERT_TRUE(TestSupport::PrivateBus());
    QStringList announced;
    auto observer = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_VariableChanged"), [&](const std::optional<QVariantMap>& info) {
            announced << (info ? PlistString(info->value(QStringLiteral("Variable"))).value_or(QStringLiteral("?"))
                               : QStringLiteral("none"));
        });
    const auto settle = [&] {
        // A marker write is the last thing announced, so everything before it has arrived.
        QVVariables::ListenForChanges(QStringLiteral("Marker"));
        SetAndWait(kNull, QStringLiteral("Marker"), QString::number(announced.size()));
        EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return announced.contains(QStringLiteral("Marker")); }));
        QVVariables::UnlistenForChanges(QStringLiteral("Marker"));
        announced.removeAll(QStringLiteral("Marker"));
    };

    SetAndWait(kNull, QStringLiteral("Watched"), QStringLiteral("unheard"));
    QVVariables::ListenForChanges(QStringLiteral("Watched"));
    QVVariables::ListenForChanges(QStringLiteral("Watched"));
    SetAndWait(kNull, QStringLiteral("Watched"), QStringLiteral("1"));
    SetAndWait(kScope, QStringLiteral("Watched PW"), QStringLiteral("not listened to"));
    settle();
    EXPECT_EQ(announced, QStringList{QStringLiteral("Watched")});

    // One unlisten leaves one listener; the second removes the entry.
    QVVariables::UnlistenForChanges(QStringLiteral("Watched"));
    SetAndWait(kNull, QStringLiteral("Watched"), QStringLiteral("2"));
    settle();
    EXPECT_EQ(announced.size(), 2);
    QVVariables::UnlistenForChanges(QStringLiteral("Watched"));
    SetAndWait(kNull, QStringLiteral("Watched"), QStringLiteral("3"));
    settle();
    EXPECT_EQ(announced.size(), 2);
}

TEST_F(VariableStore, UnlistenWithoutListenAsserts)
{
    ScopedLogPreferences log({});
    QVVariables::ListenForChanges(QStringLiteral("Watched"));
    QVVariables::UnlistenForChanges(QStringLiteral("Watched"));
    EXPECT_FALSE(ContainsLine(ScopedLogPreferences::Lines(), QStringLiteral("Assertion Failed")));
    QVVariables::UnlistenForChanges(QStringLiteral("Watched"));
    EXPECT_TRUE(ContainsLine(ScopedLogPreferences::Lines(), QStringLiteral("Assertion Failed: v,")));
}

TEST_F(VariableStore, EditorKeepsOnlyGlobals)
{
    ASSERT_TRUE(TestSupport::PrivateBus());
    QStringList announced;
    auto observer = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_VariableChanged"), [&](const std::optional<QVariantMap>& info) {
            announced << PlistString(info.value_or(QVariantMap()).value(QStringLiteral("Variable"))).value_or(QString());
        });
    QVVariables::Finish();
    Platform::SetProcessRole(Platform::ProcessRole::Editor);
    ScopedLogPreferences log({});
    QVVariables::Start();
    EXPECT_FALSE(ContainsLine(ScopedLogPreferences::Lines(), QStringLiteral("Assertion Failed"))); // VACUUM ran

    EXPECT_FALSE(SetAndWait(kScope, QStringLiteral("Mail PW"), QStringLiteral("secret")));
    EXPECT_FALSE(SetAndWait(kScope, QStringLiteral("Local A"), QStringLiteral("x")));
    EXPECT_EQ(Get(kScope, QStringLiteral("Mail PW")), QStringLiteral(""));
    EXPECT_TRUE(SetAndWait(kNull, QStringLiteral("Shared"), QStringLiteral("x"), QVVariables::kFromEditorPreferences));
    EXPECT_EQ(Get(kNull, QStringLiteral("Shared")), QStringLiteral("x"));
    EXPECT_EQ(ChangeCount(QVVariables::kFromEditorPreferences), 2);
    // The editor announces every write, listened to or not.
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return announced.contains(QStringLiteral("Shared")); }));
}

QV_TEST_CHILD(EditorSharesGlobals)
{
    Platform::SetProcessRole(Platform::ProcessRole::Editor);
    QVVariables::Start();
    const QString seen = *QVVariables::GetWithPassword(kNull, QStringLiteral("From Engine"), QVVariables::AllowNil::No);
    std::optional<bool> stored;
    QVVariables::Set(kNull, QStringLiteral("from editor"), QStringLiteral("hello engine"),
                     QVVariables::kFromEditorPreferences, [&](bool result) { stored = result; });
    TestSupport::RunMainLoopUntil([&] { return stored.has_value(); });
    QVVariables::Finish();
    return seen == arguments.value(0) && stored.value_or(false) ? 0 : 1;
}

TEST_F(VariableStore, EngineAndEditorShareGlobalsThroughTheFile)
{
    EXPECT_TRUE(SetAndWait(kNull, QStringLiteral("From Engine"), QStringLiteral("hello editor")));
    // Read while missing, so that a remembered answer would hide the editor's write.
    EXPECT_EQ(Get(kNull, QStringLiteral("From Editor")), QStringLiteral(""));
    EXPECT_TRUE(SetAndWait(kNull, QStringLiteral("Engine PW"), QStringLiteral("not shared")));
    auto child = TestSupport::StartChild(QStringLiteral("EditorSharesGlobals"), {QStringLiteral("hello editor")});
    ASSERT_TRUE(child);
    ASSERT_TRUE(child->waitForFinished(30000));
    EXPECT_EQ(child->exitCode(), 0) << child->readAllStandardError().toStdString();
    EXPECT_EQ(Get(kNull, QStringLiteral("From Editor")), QStringLiteral("hello engine"));
    EXPECT_EQ(ChangeCount(QVVariables::kFromEditorPreferences), 2);
}

TEST_F(VariableStore, EditorImportsTheOlderStoreOnce)
{
    QVVariables::Finish();
    RemoveDatabaseFiles();
    const QString folder = QFileInfo(QVVariables::DatabasePath()).path();
    const auto entry = [](const char* name, const QVariant& value) {
        return QVariantMap{{QStringLiteral("name"), QString::fromLatin1(name)}, {QStringLiteral("value"), value}};
    };
    const QVariantMap legacy{
        {QStringLiteral("1"), entry("Imported", QStringLiteral("yes"))},
        {QStringLiteral("2"), entry("Bad-Name", QStringLiteral("x"))},
        {QStringLiteral("3"), entry("Empty", QStringLiteral(""))},
        {QStringLiteral("4"), entry("Secret PW", QStringLiteral("x"))},
        {QStringLiteral("5"), entry("Number", qint64(5))},
        {QStringLiteral("6"), QStringLiteral("not an entry")},
    };
    ASSERT_TRUE(PlistWriteFile(legacy, folder + QStringLiteral("/Quavrel Variables.plist")));

    Platform::SetProcessRole(Platform::ProcessRole::Editor);
    QVVariables::Start();
    EXPECT_EQ(QVVariables::List(kNull, QVVariables::IncludeLocalVariables::No), QStringList{QStringLiteral("Imported")});
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/Quavrel Variables.plist")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Quavrel Variables Saved Version 7.plist")));
}

} // namespace
