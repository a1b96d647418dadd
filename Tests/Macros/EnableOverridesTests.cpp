#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include "Defines/QVMacroEnableOverrides.h"
#include "TestSupport.h"

namespace
{

class EnableOverridesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPath = TestSupport::TestRoot() + QStringLiteral("/overrides-") +
                QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        QFile::remove(mPath);
        QVMacroEnableOverrides::SetFilePathForTesting(mPath);
    }
    void TearDown() override { QVMacroEnableOverrides::SetFilePathForTesting(QString()); }

    QByteArray Bytes() const { return TestSupport::ReadFile(mPath); }
    static QByteArray Record(char state, const QByteArray& uid) { return QByteArray(1, state) + ':' + uid + '\0'; }
    static QString UID(int n) { return QStringLiteral("ABCDEF01-2345-6789-ABCD-%1").arg(n, 12, 10, QLatin1Char('0')); }

    QString mPath;
};

TEST_F(EnableOverridesTest, MissingAndEmptyFilesReadAsNull)
{
    EXPECT_FALSE(QVMacroEnableOverrides::Get().has_value());
    EXPECT_FALSE(QFile::exists(mPath)) << "reading must not create the file";
    ASSERT_TRUE(TestSupport::WriteFile(mPath, QByteArray()));
    EXPECT_FALSE(QVMacroEnableOverrides::Get().has_value());
}

TEST_F(EnableOverridesTest, SetWritesTheExactRecordFormatAndUpdatesInPlace)
{
    ASSERT_TRUE(QVMacroEnableOverrides::Set(UID(1), false));
    ASSERT_TRUE(QVMacroEnableOverrides::Set(UID(2), true));
    EXPECT_EQ(Bytes(), Record('0', UID(1).toUtf8()) + Record('1', UID(2).toUtf8()));

    // The same UID again changes its state byte; no second record.
    ASSERT_TRUE(QVMacroEnableOverrides::Set(UID(1), true));
    EXPECT_EQ(Bytes(), Record('1', UID(1).toUtf8()) + Record('1', UID(2).toUtf8()));

    auto overrides = QVMacroEnableOverrides::Get();
    ASSERT_TRUE(overrides);
    EXPECT_EQ(overrides->size(), 2);
    EXPECT_EQ(overrides->value(UID(1)), QVariant(true));
    EXPECT_EQ(overrides->value(UID(2)), QVariant(true));

    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(mPath).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777 & ~0022, 0660u & ~0022u);
}

TEST_F(EnableOverridesTest, UIDLengthLimitIs124Bytes)
{
    const QString fits(124, QLatin1Char('a'));
    const QString tooLong(125, QLatin1Char('b'));
    EXPECT_TRUE(QVMacroEnableOverrides::Set(fits, true));
    EXPECT_FALSE(QVMacroEnableOverrides::Set(tooLong, true));
    EXPECT_FALSE(QVMacroEnableOverrides::Set(QString(), true));
    // Two-byte characters count in UTF-8 bytes: 62 of them fit, 63 do not.
    EXPECT_TRUE(QVMacroEnableOverrides::Set(QString(62, QChar(0x00E9)), false));
    EXPECT_FALSE(QVMacroEnableOverrides::Set(QString(63, QChar(0x00E9)), false));

    auto overrides = QVMacroEnableOverrides::Get();
    ASSERT_TRUE(overrides);
    EXPECT_EQ(overrides->size(), 2);
    EXPECT_TRUE(overrides->contains(fits));
    EXPECT_FALSE(overrides->contains(tooLong));
    EXPECT_EQ(overrides->value(QString(62, QChar(0x00E9))), QVariant(false));
}

TEST_F(EnableOverridesTest, DamagedRecordsAreSkippedAndGoodOnesKept)
{
    // A good record, a bad state byte, a missing colon, invalid UTF-8, a short UID that a
    // fixed 35-byte window would miss, then good records after all the damage.
    const QByteArray file = Record('1', "FIRST") + Record('2', "BADSTATE") + QByteArray("1-NOCOLON") + '\0' +
                            Record('0', "\xff\xfe") + Record('0', "x") + Record('1', UID(7).toUtf8()) +
                            Record('0', "LAST");
    ASSERT_TRUE(TestSupport::WriteFile(mPath, file));

    auto overrides = QVMacroEnableOverrides::Get();
    ASSERT_TRUE(overrides);
    EXPECT_EQ(overrides->size(), 4);
    EXPECT_EQ(overrides->value(QStringLiteral("FIRST")), QVariant(true));
    EXPECT_EQ(overrides->value(QStringLiteral("x")), QVariant(false));
    EXPECT_EQ(overrides->value(UID(7)), QVariant(true));
    EXPECT_EQ(overrides->value(QStringLiteral("LAST")), QVariant(false));
    EXPECT_FALSE(overrides->contains(QStringLiteral("BADSTATE")));

    // Changing a record behind the damage finds it; the damaged bytes stay as they were.
    ASSERT_TRUE(QVMacroEnableOverrides::Set(QStringLiteral("LAST"), true));
    QByteArray expected = file;
    expected[expected.size() - 7] = '1';
    EXPECT_EQ(Bytes(), expected);
    EXPECT_EQ(QVMacroEnableOverrides::Get()->value(QStringLiteral("LAST")), QVariant(true));
}

TEST_F(EnableOverridesTest, OnlyDamagedRecordsReadAsNullAndSetStillRecords)
{
    ASSERT_TRUE(TestSupport::WriteFile(mPath, Record('2', UID(1).toUtf8())));
    EXPECT_FALSE(QVMacroEnableOverrides::Get().has_value());
    ASSERT_TRUE(QVMacroEnableOverrides::Set(UID(1), true));
    EXPECT_EQ(Bytes(), Record('2', UID(1).toUtf8()) + Record('1', UID(1).toUtf8()));
    EXPECT_EQ(QVMacroEnableOverrides::Get()->value(UID(1)), QVariant(true));
}

TEST_F(EnableOverridesTest, UnterminatedTailIsDroppedSoAnAppendedRecordStaysWhole)
{
    ASSERT_TRUE(TestSupport::WriteFile(mPath, Record('1', "GOOD") + QByteArray("0:HALF")));
    ASSERT_TRUE(QVMacroEnableOverrides::Set(QStringLiteral("NEW"), false));
    EXPECT_EQ(Bytes(), Record('1', "GOOD") + Record('0', "NEW"));
}

TEST_F(EnableOverridesTest, DuplicateRecordsAllFollowTheLatestSet)
{
    ASSERT_TRUE(TestSupport::WriteFile(mPath, Record('1', "DUP") + Record('1', "DUP")));
    ASSERT_TRUE(QVMacroEnableOverrides::Set(QStringLiteral("DUP"), false));
    EXPECT_EQ(Bytes(), Record('0', "DUP") + Record('0', "DUP"));
    EXPECT_EQ(QVMacroEnableOverrides::Get()->value(QStringLiteral("DUP")), QVariant(false));
}

// Two processes setting different UIDs at the same time: the lock and the rename keep every
// change.
QV_TEST_CHILD(EnableOverridesWriter)
{
    QVMacroEnableOverrides::SetFilePathForTesting(arguments.value(0));
    for (int i = 0; i < 50; ++i)
        if (!QVMacroEnableOverrides::Set(arguments.value(1) + QString::number(i), i % 2 == 0))
            return 1;
    return 0;
}

TEST_F(EnableOverridesTest, ConcurrentWritersLoseNothing)
{
    auto a = TestSupport::StartChild(QStringLiteral("EnableOverridesWriter"), {mPath, QStringLiteral("A-")});
    auto b = TestSupport::StartChild(QStringLiteral("EnableOverridesWriter"), {mPath, QStringLiteral("B-")});
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->waitForFinished(30000));
    ASSERT_TRUE(b->waitForFinished(30000));
    EXPECT_EQ(a->exitCode(), 0);
    EXPECT_EQ(b->exitCode(), 0);
    auto overrides = QVMacroEnableOverrides::Get();
    ASSERT_TRUE(overrides);
    EXPECT_EQ(overrides->size(), 100);
    EXPECT_EQ(overrides->value(QStringLiteral("B-49")), QVariant(false));
}

} // namespace

#include "Defines/QVPreferences.h"

namespace
{

TEST_F(EnableOverridesTest, PreferencesForwardOverridesToTheFile)
{
    QVPreferences::SetMacroEnableOverride(QStringLiteral("FORWARDED"), false);
    auto overrides = QVMacroEnableOverrides::Get();
    ASSERT_TRUE(overrides);
    EXPECT_EQ(overrides->value(QStringLiteral("FORWARDED")), QVariant(false));
}

} // namespace
