#include <gtest/gtest.h>

#include "Defines/QVPreferences.h"
#include "MFramework/QVExcludedApplications.h"
#include "Support/TestSupport.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace ExcludedApplicationsTests
{
QVariantMap Identity(const QString& bundleID, const QString& path)
{
    return {{"BundleIdentifier", bundleID}, {"NewFile", path}, {"Name", bundleID.section('.', -1)}};
}

class ExcludedApplicationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestSupport::PrivateBus());
        QVExcludedApplications::ResetForTesting();
        for (const auto* id : {&QVPreferences::kExcludedApplicationsID, &QVPreferences::kExcludedApplicationsPaletteID,
                               &QVPreferences::kExcludedClipboardHistoryApplicationsID})
            QVPreferences::Remove(*id);
        mChanged = BlockNotificationObserver::blockNotificationObserver("QV_ExcludedApplicationsPaletteChanged",
                                                                        [this] { ++mChangedCount; });
        mByEngine = BlockNotificationObserver::blockNotificationObserver(
            "QV_ExcludedApplicationsPaletteChangedByEngine", [this] { ++mByEngineCount; });
    }
    void TearDown() override { QVExcludedApplications::ResetForTesting(); }

    int mChangedCount = 0;
    int mByEngineCount = 0;
    std::shared_ptr<BlockNotificationObserver> mChanged;
    std::shared_ptr<BlockNotificationObserver> mByEngine;
};

TEST_F(ExcludedApplicationsTest, LoadsTheThreeLists)
{
    QVPreferences::Set(QVPreferences::kExcludedApplicationsPaletteID,
                       QVariant(QVariantList{Identity("org.example.one", "/opt/one"), QString("not a dictionary"),
                                             Identity("org.example.two", "/opt/two")}));
    QVPreferences::Set(QVPreferences::kExcludedApplicationsID, QVariant(QString("not an array")));
    EXPECT_EQ(QVExcludedApplications::GetApplicationsPalette().Count(), 2u);
    EXPECT_EQ(QVExcludedApplications::GetAlwaysVisible().Count(), 0u);
    EXPECT_EQ(QVExcludedApplications::GetNoClipboard().Count(), 0u);
}

TEST_F(ExcludedApplicationsTest, ExcludingFromThePalette)
{
    QVPreferences::Set(QVPreferences::kExcludedApplicationsPaletteID,
                       QVariant(QVariantList{Identity("org.example.one", "/opt/one")}));
    const XApplicationIdentifier one(QVariant(Identity("org.example.one", "/opt/one")));
    const XApplicationIdentifier two(QVariant(Identity("org.example.two", "/opt/two")));

    // Already on the list: nothing stored, nothing posted.
    QVExcludedApplications::ExcludeApplicationFromApplicationsPalette(one);
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(mChangedCount + mByEngineCount, 0);

    QVExcludedApplications::ExcludeApplicationFromApplicationsPalette(two);
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(mChangedCount, 1);
    EXPECT_EQ(mByEngineCount, 1);
    QVariant stored;
    ASSERT_EQ(QVPreferences::Copy(QVPreferences::kExcludedApplicationsPaletteID, &stored), 0);
    ASSERT_TRUE(PlistArray(stored).has_value());
    EXPECT_EQ(PlistArray(stored)->size(), 2);
    EXPECT_EQ(QVExcludedApplications::GetApplicationsPalette().Count(), 2u);
}

TEST_F(ExcludedApplicationsTest, CachedUntilToldOfAChange)
{
    EXPECT_EQ(QVExcludedApplications::GetNoClipboard().Count(), 0u);
    QVPreferences::Set(QVPreferences::kExcludedClipboardHistoryApplicationsID,
                       QVariant(QVariantList{Identity("org.example.secret", "/opt/secret")}));
    EXPECT_EQ(QVExcludedApplications::GetNoClipboard().Count(), 0u);

    XNotificationCenter::PostNotification("QV_ExcludedApplicationsChanged");
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return mChangedCount == 1; }));
    EXPECT_EQ(QVExcludedApplications::GetNoClipboard().Count(), 1u);
    EXPECT_EQ(mByEngineCount, 0);
}

} // namespace ExcludedApplicationsTests
