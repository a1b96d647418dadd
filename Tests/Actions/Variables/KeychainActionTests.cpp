// The keychain actions against the simulated store and against a real Secret Service (a private
// gnome-keyring on the test's bus): reading, replacing, new pairs, empty accounts, the log lines,
// an abort while the store is still answering.
#include "OutsidePrograms.h"
#include "VariableActionFixture.h"

#include <pwd.h>
#include <unistd.h>

#include <QProcess>

#include "Platform/PasswordStore.h"
#include "Platform/SecretService/SecretServicePasswordStore.h"
#include "Platform/Simulated/SimulatedPasswordStore.h"
#include "PrivateKeyring.h"

using TestSupport::OutsideProgram;

namespace KeychainActionTests
{
using Platform::PasswordStoreStatus;

QVariantMap Read(const QString& variable, const QString& service, const QString& account)
{
    return {{"MacroActionType", "SetVariableToKeychainPassword"},
            {"Variable", variable},
            {"PasswordName", service},
            {"PasswordAccount", account}};
}

QVariantMap Store(const QString& service, const QString& account, const QString& text)
{
    return {{"MacroActionType", "SetKeychainPasswordToText"},
            {"PasswordName", service},
            {"PasswordAccount", account},
            {"Text", text}};
}

QString LoginName()
{
    const passwd* entry = ::getpwuid(::getuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

enum class StoreKind
{
    Simulated,
    SecretService,
};

class KeychainActions : public VariableActionFixture, public ::testing::WithParamInterface<StoreKind>
{
protected:
    void SetUp() override
    {
        if (GetParam() == StoreKind::SecretService)
        {
            QV_REQUIRE_PRIVATE_KEYRING();
            mStore = std::make_shared<Platform::SecretServicePasswordStore>();
        }
        else
            mStore = std::make_shared<Platform::SimulatedPasswordStore>();
        Platform::PasswordStore::Install(mStore);
        VariableActionFixture::SetUp();
        // Each test's items are its own.
        mService = QStringLiteral("Quavrel Test %1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    }
    void TearDown() override
    {
        VariableActionFixture::TearDown();
        Platform::PasswordStore::Install(nullptr);
    }

    // The store's answer, read as another program would.
    std::optional<QString> Stored(const QString& account) const
    {
        const Platform::PasswordLookup found = mStore->Find(mService, account);
        if (found.status != PasswordStoreStatus::kSuccess)
            return std::nullopt;
        return found.password;
    }

    static bool Logged(const QString& line) { return ScopedLogPreferences::Lines().contains(line); }

    std::shared_ptr<Platform::PasswordStore> mStore;
    QString mService;
};

TEST_P(KeychainActions, AMissingPasswordReadsAsEmptyWithoutFailing)
{
    Put("Found", "before");
    EXPECT_FALSE(RunAction(Read("Found", mService, "ann")));
    EXPECT_EQ(Get("Found"), "");
    EXPECT_TRUE(Logged(QStringLiteral("Failed to get password for ann:%1 with error 2").arg(mService)));
}

TEST_P(KeychainActions, StoringReplacesAnItemAndLogsTheFailedDeleteOfANewPair)
{
    EXPECT_FALSE(RunAction(Store(mService, "ann", "first")));
    EXPECT_TRUE(Logged("Failed to delete keychain password (error 2)"));
    EXPECT_FALSE(Logged("Failed to set keychain password (error 2)"));
    EXPECT_EQ(Stored("ann"), "first");

    EXPECT_FALSE(RunAction(Store(mService, "ann", "second %Variable%Suffix%")));
    EXPECT_FALSE(Logged("Failed to delete keychain password (error 2)"));
    EXPECT_EQ(Stored("ann"), "second ");

    EXPECT_FALSE(RunAction(Read("Read Back", mService, "ann")));
    EXPECT_EQ(Get("Read Back"), "second ");
    // The password itself is never logged.
    for (const QString& line : ScopedLogPreferences::Lines())
        EXPECT_FALSE(line.contains("second")) << line.toStdString();
}

TEST_P(KeychainActions, AnEmptyAccountIsTheLoginNameWhenReadingButStaysEmptyWhenStoring)
{
    EXPECT_FALSE(RunAction(Store(mService, "", "under no account")));
    EXPECT_EQ(Stored(""), "under no account");
    EXPECT_EQ(Stored(LoginName()), std::nullopt);

    EXPECT_FALSE(RunAction(Store(mService, "%UserLoginID%", "under the login")));
    EXPECT_FALSE(RunAction(Read("Read Back", mService, "")));
    EXPECT_EQ(Get("Read Back"), "under the login");
}

TEST_P(KeychainActions, AnInvalidVariableNameFailsWithBothNames)
{
    Put("Which", "2 bad");
    EXPECT_EQ(RunAction(Read("%Variable%Which%", mService, "ann")).value_or(QString()),
              "Set Variable to Keychain Password failed to set variable “2 bad” (from “%Variable%Which%”)");
}

INSTANTIATE_TEST_SUITE_P(Stores, KeychainActions,
                         ::testing::Values(StoreKind::Simulated, StoreKind::SecretService),
                         [](const auto& info)
                         { return info.param == StoreKind::Simulated ? "Simulated" : "SecretService"; });

class SimulatedKeychain : public VariableActionFixture
{
protected:
    void SetUp() override
    {
        Platform::PasswordStore::Install(mStore);
        VariableActionFixture::SetUp();
    }
    void TearDown() override
    {
        mStore->ReleaseReplies();
        VariableActionFixture::TearDown();
        Platform::PasswordStore::Install(nullptr);
    }
    std::shared_ptr<Platform::SimulatedPasswordStore> mStore =
        std::make_shared<Platform::SimulatedPasswordStore>();
};

TEST_F(SimulatedKeychain, AnAbortDuringTheLookupLeavesTheVariable)
{
    mStore->Put("Mail", "ann", "late");
    Put("Target", "before");
    mStore->HoldReplies();
    auto list = std::make_shared<HActionList>();
    list->AppendAction(Load(Read("Target", "Mail", "ann")));
    Run(list);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&]
        {
            Tick();
            return mStore->WaitingCount() == 1;
        },
        10));
    HExecuteActionListManager::CancelAllExecution();
    ASSERT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 500));
    mStore->ReleaseReplies();
    // The lookup's job has handed its result to the main thread by the time the pool is idle.
    XDispatchQueue::Global().Finish();
    TestSupport::RunPendingEvents();
    EXPECT_EQ(Get("Target"), "before");
}

TEST_F(SimulatedKeychain, RefusalsAreLoggedWithTheirNumbersAndTheMacroGoesOn)
{
    mStore->FailWith(PasswordStoreStatus::kLocked);
    EXPECT_FALSE(RunAction(Store("Mail", "ann", "secret")));
    EXPECT_TRUE(ScopedLogPreferences::Lines().contains("Failed to delete keychain password (error 3)"));
    EXPECT_TRUE(ScopedLogPreferences::Lines().contains("Failed to set keychain password (error 3)"));
    mStore->FailWith(PasswordStoreStatus::kRefused);
    Put("Target", "before");
    EXPECT_FALSE(RunAction(Read("Target", "Mail", "ann")));
    EXPECT_EQ(Get("Target"), "");
    EXPECT_TRUE(ScopedLogPreferences::Lines().contains("Failed to get password for ann:Mail with error 4"));
}

TEST(NoPasswordStore, ReadsFindNothingAndSaySoOnce)
{
    Platform::PasswordStore none;
    EXPECT_EQ(none.Find("Mail", "ann").status, PasswordStoreStatus::kNoService);
    EXPECT_EQ(none.Add("Mail", "ann", "x"), PasswordStoreStatus::kNoService);
}

// Another program reads what the store wrote and the store reads what it wrote, under the
// attributes every Secret Service client uses.
TEST(SecretServiceKeychain, SecretToolAndTheStoreReadEachOthersItems)
{
    QV_REQUIRE_PRIVATE_KEYRING();
    auto store = std::make_shared<Platform::SecretServicePasswordStore>();
    const QString service =
        QStringLiteral("Quavrel Tool %1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    ASSERT_EQ(store->Add(service, "ann", "from quavrel é"), PasswordStoreStatus::kSuccess);
    QProcess tool;
    tool.start(OutsideProgram("secret-tool"), {"lookup", "service", service, "account", "ann"});
    ASSERT_TRUE(tool.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(tool.readAllStandardOutput()), "from quavrel é");

    // And the other way: an item stored by the tool is found.
    QProcess writer;
    writer.start(OutsideProgram("secret-tool"),
                 {"store", "--label", "by the tool", "service", service, "account", "bob"});
    writer.write("from the tool");
    writer.closeWriteChannel();
    ASSERT_TRUE(writer.waitForFinished(10000));
    const Platform::PasswordLookup found = store->Find(service, "bob");
    EXPECT_EQ(found.status, PasswordStoreStatus::kSuccess);
    EXPECT_EQ(found.password, "from the tool");
    EXPECT_EQ(store->Delete(service, "bob"), PasswordStoreStatus::kSuccess);
    EXPECT_EQ(store->Find(service, "bob").status, PasswordStoreStatus::kNoItem);
}

} // namespace KeychainActionTests
