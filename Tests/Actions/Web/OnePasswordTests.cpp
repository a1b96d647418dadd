// The password-manager bookmarks: reading metadata folders and bookmark lists named by
// OnePasswordJSONPath, the 5-second cache, the reader switched off, the URL forms handed to
// 1Password, and the Open 1Password Bookmark action, whose URLs reach a scheme handler of the
// test's own.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>

#include "Actions/ActionTestSupport.h"
#include "Actions/DesktopEntryRecorder.h"
#include "Actions/ExecutorFixture.h"
#include "Actions/Framework/HActionList.h"
#include "Defines/QVPreferences.h"
#include "LogTestSupport.h"
#include "MFramework/OnePassword.h"
#include "OutsidePrograms.h"
#include "TestSupport.h"

using TestSupport::OutsideProgram;

using namespace ExecutorTest;
using namespace DesktopEntryRecorder;

namespace OnePasswordTests
{
QString Metadata()
{
    return QDir::homePath() + QStringLiteral("/metadata");
}

// Vault V1 with a usual item, one whose websiteURLs holds a number, one without a uid, and a
// file of another kind; a bookmark list beside it.
void MakeBookmarkFiles()
{
    QDir(Metadata()).removeRecursively();
    QDir().mkpath(Metadata() + QStringLiteral("/V1"));
    const auto write = [](const QString& name, const QByteArray& json)
    { ASSERT_TRUE(TestSupport::WriteFile(Metadata() + QStringLiteral("/V1/") + name, json)); };
    write("V1_U1.onepassword-item-metadata",
          R"({"itemTitle":"Bank","uuid":"U1","vaultUUID":"VAULT","websiteURLs":["https://bank.example/"]})");
    write("V1_U2.onepassword-item-metadata", R"({"itemTitle":"","uuid":"U2","websiteURLs":[1]})");
    write("V1_U3.onepassword-item-metadata", R"({"itemTitle":"No uid","websiteURLs":[]})");
    write("notes.txt", R"({"itemTitle":"Ignored","uuid":"U4"})");
    ASSERT_TRUE(TestSupport::WriteFile(
        QDir::homePath() + QStringLiteral("/bookmarks.json"),
        R"([["O1","Old one","https://old.example/login?x=1"],["O2","Two strings"],["O3","Two URLs",""],"junk"])"));
}

class OnePasswordRun : public ExecutorFixture
{
protected:
    void SetUp() override
    {
        ExecutorFixture::SetUp();
        MakeBookmarkFiles();
        QVPreferences::SetBoolean(QVPreferences::kDisable1PasswordID, false);
        QVPreferences::SetBoolean(QVPreferences::k1PasswordFailedID, false);
        QVPreferences::Set(QVPreferences::kOnePasswordJSONPathID, QStringLiteral("~/metadata"));
        OnePassword::ResetForTesting();
    }

    QString Run(const QVariantMap& dictionary)
    {
        QString result = QStringLiteral("(not reached)");
        auto after = NewProbe();
        after->onDo = [&] { result = HExecuteActionListManager::ExecutingActionResult(); };
        auto list = std::make_shared<HActionList>();
        list->AppendAction(Load(dictionary));
        list->AppendAction(std::make_unique<ScriptedAction>(after, Settings{}));
        ExecutorFixture::Run(list);
        EXPECT_TRUE(TestSupport::RunMainLoopUntil(
            [this]
            {
                Tick();
                return !HExecuteActionListManager::IsExecuting();
            },
            20));
        return result == QLatin1String("OK") ? QString() : result;
    }
};

TEST_F(OnePasswordRun, ReadsMetadataFoldersAndCachesFiveSeconds)
{
    const auto entries = OnePassword::Get();
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2u);
    const auto bank = OnePassword::Get(QStringLiteral("u1"));
    ASSERT_TRUE(bank);
    EXPECT_EQ(bank->name, u"Bank");
    EXPECT_EQ(bank->vuid, u"VAULT");
    EXPECT_FALSE(bank->old);
    const auto numeric = OnePassword::Get(QStringLiteral("U2"));
    ASSERT_TRUE(numeric);
    EXPECT_EQ(numeric->name, u"Unknown");
    EXPECT_EQ(numeric->vuid, u"V1"); // the vault folder's name stands in
    EXPECT_EQ(numeric->urls, QStringList{OnePassword::MissingBookmarkHelpURL()});
    EXPECT_TRUE(OnePassword::MissingBookmarkHelpURL().endsWith("/action/linkthru?missing1passwordbookmark"));

    // An address is passed as its SHA-256 digest: 64 lowercase hexadecimal digits.
    const QString address = QStringLiteral("https://bank.example/login");
    EXPECT_EQ(bank->OpenURLText(address),
              "onepassword7://open_and_fill/VAULT/U1/" +
                  QString::fromLatin1(
                      QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(bank->OpenURLText(std::nullopt), u"onepassword7://open_and_fill/VAULT/U1");

    const int readings = OnePassword::ReadingsForTesting();
    OnePassword::Get();
    mClock.Advance(4.9);
    OnePassword::Get();
    EXPECT_EQ(OnePassword::ReadingsForTesting(), readings);
    mClock.Advance(0.2);
    OnePassword::Get();
    EXPECT_EQ(OnePassword::ReadingsForTesting(), readings + 1);
    EXPECT_FALSE(QVPreferences::GetBoolean(QVPreferences::k1PasswordFailedID, true));
}

TEST_F(OnePasswordRun, BookmarkListsPathsAndTheSwitch)
{
    QVPreferences::Set(QVPreferences::kOnePasswordJSONPathID, QStringLiteral("~/bookmarks.json"));
    const auto entries = OnePassword::Get();
    ASSERT_TRUE(entries);
    QStringList uids;
    for (const auto& entry : *entries)
        uids << entry->uid;
    EXPECT_EQ(uids, (QStringList{"O1", "O3"})); // the two-string element is skipped
    const auto old = OnePassword::Get(QStringLiteral("O1"));
    ASSERT_TRUE(old);
    EXPECT_TRUE(old->old);
    EXPECT_EQ(old->OpenURLText(std::nullopt), u"https://old.example/login?x=1&onepasswdfill=O1");
    EXPECT_EQ(old->OpenURLText(QStringLiteral("https://other.example/")),
              u"https://other.example/?onepasswdfill=O1");

    // A file that does not end in ".json" is passed over for the usual places, which hold nothing here.
    ScopedLogPreferences logging({{"Debug", "1Password"}});
    ASSERT_TRUE(TestSupport::WriteFile(QDir::homePath() + QStringLiteral("/bookmarks.txt"), "[]"));
    QVPreferences::Set(QVPreferences::kOnePasswordJSONPathID, QStringLiteral("~/bookmarks.txt"));
    OnePassword::ResetForTesting();
    EXPECT_FALSE(OnePassword::Get());
    EXPECT_TRUE(ScopedLogPreferences::Lines().contains(
        QStringLiteral("Failed to find any 1Password metadata folder or bookmarks-default.json file")))
        << ScopedLogPreferences::Lines().join(u'\n').toStdString();

    QVPreferences::Set(QVPreferences::kOnePasswordJSONPathID, QStringLiteral("~/metadata"));
    QVPreferences::SetBoolean(QVPreferences::kDisable1PasswordID, true);
    OnePassword::ResetForTesting();
    EXPECT_EQ(OnePassword::Get(), OnePasswordBookmarkEntries{});
    EXPECT_EQ(Run({{"MacroActionType", "Open1Password"}, {"BookmarkUID", "U1"}}),
              "Open 1Password Bookmark failed for missing entry U1");
}

TEST_F(OnePasswordRun, TheActionHandsItsURLTo1Password)
{
    if (QStandardPaths::findExecutable(OutsideProgram("gio")).isEmpty())
        GTEST_SKIP() << "gio is not installed";
    InstallRecorder(
        {"x-scheme-handler/onepassword7", "x-scheme-handler/onepassword", "x-scheme-handler/https"});
    EXPECT_EQ(Run({{"MacroActionType", "Open1Password"}, {"BookmarkUID", "U1"}}), QString());
    EXPECT_EQ(NextRecording(), QStringList{"onepassword7://open_and_fill/VAULT/U1"});
    EXPECT_EQ(Run({{"MacroActionType", "Open1Password"}, {"BookmarkUID", "U1"}, {"OpenURL", "VIEW"}}),
              QString());
    EXPECT_EQ(NextRecording(), QStringList{"onepassword7://view/VAULT/U1"});

    // An older entry with two URLs and no address has nothing to open.
    QVPreferences::Set(QVPreferences::kOnePasswordJSONPathID, QStringLiteral("~/two.json"));
    ASSERT_TRUE(TestSupport::WriteFile(QDir::homePath() + QStringLiteral("/two.json"),
                                       R"([["T1","Two","https://a.example/"]])"));
    OnePassword::ResetForTesting();
    const auto two = OnePassword::Get(QStringLiteral("T1"));
    ASSERT_TRUE(two);
    EXPECT_TRUE(two->open());
    EXPECT_EQ(NextRecording(), QStringList{"https://a.example/?onepasswdfill=T1"});
    // The list entry itself (cached for the action too) gains a second URL.
    two->urls << QStringLiteral("https://b.example/");
    ScopedLogPreferences logging({{"Debug", "display"}});
    EXPECT_FALSE(two->open());
    EXPECT_TRUE(ScopedLogPreferences::Lines().contains(
        QStringLiteral("Failed attempt to open 1Password URL of 'Two' with empty URL")))
        << ScopedLogPreferences::Lines().join(u'\n').toStdString();
    EXPECT_EQ(Run({{"MacroActionType", "Open1Password"}, {"BookmarkUID", "T1"}}),
              "Open 1Password Bookmark failed for Two for default url");
    EXPECT_FALSE(QFile::exists(Recorded()));
}

} // namespace OnePasswordTests
