#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

#include "Defines/QVAppearance.h"
#include "Defines/QVPreferences.h"
#include "LogTestSupport.h"
#include "Platform/SessionBus.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
QVariantMap Change(const QVariant& appearance, const QVariant& from)
{
    QVariantMap info;
    if (appearance.isValid())
        info[QStringLiteral("Appearance")] = appearance;
    if (from.isValid())
        info[QStringLiteral("From")] = from;
    return info;
}

class AppearanceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QVAppearance::ResetForTesting();
        QVPreferences::Remove(QVPreferences::kAppearanceID);
        XNotificationCenter::AddApplicationInternalObserver(
            this, [this](const XNotification&) { ++mEffectiveChanges; },
            QString::fromLatin1(kEffectiveAppearanceChangedNotification));
    }
    void TearDown() override
    {
        XNotificationCenter::RemoveApplicationInternalObserver(this);
        QVAppearance::ResetForTesting();
    }

    int mEffectiveChanges = 0;
};

TEST_F(AppearanceTest, StoredChoiceIsReadByExactName)
{
    const struct
    {
        std::optional<QString> stored;
        QVAppearancePreference expected;
    } cases[] = {
        {std::nullopt, QVAppearancePreference::System},
        {QStringLiteral("Dark"), QVAppearancePreference::Dark},
        {QStringLiteral("Light"), QVAppearancePreference::Light},
        {QStringLiteral("dark"), QVAppearancePreference::System},
        {QStringLiteral("Dim"), QVAppearancePreference::System},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored.value_or(QStringLiteral("(none)")).toStdString());
        if (c.stored)
            QVPreferences::Set(QVPreferences::kAppearanceID, *c.stored);
        else
            QVPreferences::Remove(QVPreferences::kAppearanceID);
        EXPECT_EQ(QVAppearance::GetPreference(), c.expected);
    }
}

TEST_F(AppearanceTest, ReceivedChangesApplyUnlessOwnOrMalformed)
{
    ScopedLogPreferences log({});
    QVAppearance::startObservingAppearanceChanges();

    // Another sender's change applies; the receiver's own is ignored.
    QVAppearance::HandleNotificationUpdateAppearanceChanged(Change(QStringLiteral("Dark"), QStringLiteral("Action")),
                                                            QStringLiteral("EditorMenu"));
    EXPECT_TRUE(QVAppearance::IsDarkMode());
    EXPECT_EQ(mEffectiveChanges, 1);
    QVAppearance::HandleNotificationUpdateAppearanceChanged(Change(QStringLiteral("Light"), QStringLiteral("EditorMenu")),
                                                            QStringLiteral("EditorMenu"));
    EXPECT_TRUE(QVAppearance::IsDarkMode());

    // No From, or no user info: nothing applies, each is reported.
    QVAppearance::HandleNotificationUpdateAppearanceChanged(Change(QStringLiteral("Light"), QVariant()));
    QVAppearance::HandleNotificationUpdateAppearanceChanged(std::nullopt);
    EXPECT_TRUE(QVAppearance::IsDarkMode());
    EXPECT_EQ(log.Lines().filter(QStringLiteral("Assertion Failed: userInfo")).size(), 2);

    // An unknown name applies the stored choice instead.
    QVPreferences::Set(QVPreferences::kAppearanceID, QStringLiteral("Light"));
    QVAppearance::HandleNotificationUpdateAppearanceChanged(Change(QStringLiteral("Sepia"), QStringLiteral("Action")));
    EXPECT_FALSE(QVAppearance::IsDarkMode());
    EXPECT_EQ(QVAppearance::AppliedAppearance(), QVAppearancePreference::Light);
    EXPECT_EQ(log.Lines().filter(QStringLiteral("Assertion Failed: result >= 0")).size(), 1);
    EXPECT_EQ(mEffectiveChanges, 2);
}

TEST_F(AppearanceTest, DesktopChangesPostOnlyUnderSystem)
{
    QVAppearance::startObservingAppearanceChanges();
    QVAppearance::DesktopAppearanceChanged(true);
    EXPECT_TRUE(QVAppearance::IsDarkMode());
    QVAppearance::DesktopAppearanceChanged(true); // no change, no post
    EXPECT_EQ(mEffectiveChanges, 1);

    QVAppearance::HandleNotificationUpdateAppearanceChanged(Change(QStringLiteral("Dark"), QStringLiteral("Action")));
    QVAppearance::DesktopAppearanceChanged(false); // forced dark: the desktop no longer matters
    EXPECT_TRUE(QVAppearance::IsDarkMode());
    EXPECT_EQ(mEffectiveChanges, 1);

    // Back to System: the light desktop shows through.
    QVAppearance::HandleNotificationUpdateAppearanceChanged(Change(QStringLiteral("System"), QStringLiteral("Action")));
    EXPECT_FALSE(QVAppearance::IsDarkMode());
    EXPECT_EQ(mEffectiveChanges, 2);
}

TEST_F(AppearanceTest, PortalChangeUnderSystemPostsOnce)
{
    ASSERT_TRUE(TestSupport::PrivateBus());
    // The portal is another program: its own connection owns the portal's name.
    QDBusConnection portal = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal"));
    ASSERT_TRUE(portal.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    const std::unique_ptr<void, void (*)(void*)> disconnect(
        &portal, [](void*) { QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal")); });
    QVAppearance::startObservingAppearanceChanges();
    // The subscription and the owner's lookup go out on our connection; the portal's signals on
    // its own, which the bus may take first.
    ASSERT_TRUE(TestSupport::DrainBus());
    const auto announce = [&portal](const char* group, uint scheme) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        signal << QString::fromLatin1(group) << QStringLiteral("color-scheme") << QVariant::fromValue(QDBusVariant(scheme));
        ASSERT_TRUE(portal.send(signal));
    };

    announce("org.freedesktop.appearance", 1);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([this] { return mEffectiveChanges == 1; }));
    EXPECT_TRUE(QVAppearance::IsDarkMode());

    // Another group, and the same scheme again, change nothing; light does.
    announce("org.example.other", 2);
    announce("org.freedesktop.appearance", 1);
    announce("org.freedesktop.appearance", 2);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([this] { return mEffectiveChanges >= 2; }));
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(mEffectiveChanges, 2);
    EXPECT_FALSE(QVAppearance::IsDarkMode());
}

// Signals of the portal's interface are taken only from the connection the bus names as the
// portal's owner, which is followed as the name moves; anyone else's, forged owner reports
// included, change nothing.
TEST_F(AppearanceTest, OnlyThePortalsOwnerChangesTheAppearance)
{
    ASSERT_TRUE(TestSupport::PrivateBus());
    const QString portalName = QStringLiteral("org.freedesktop.portal.Desktop");
    QDBusConnection portal = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("owner-portal"));
    QDBusConnection impostor = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("impostor"));
    const std::unique_ptr<void, void (*)(void*)> disconnect(&portal, [](void*) {
        QDBusConnection::disconnectFromBus(QStringLiteral("owner-portal"));
        QDBusConnection::disconnectFromBus(QStringLiteral("impostor"));
    });
    ASSERT_TRUE(portal.registerService(portalName));
    QVAppearance::startObservingAppearanceChanges();

    // Sent, and routed by the bus once it has answered the sender's next call.
    const auto send = [](QDBusConnection& from, QDBusMessage message) {
        ASSERT_TRUE(from.send(message));
        from.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                 QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
    };
    const auto announce = [&send](QDBusConnection& from, uint scheme) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(scheme));
        send(from, signal);
    };

    QDBusMessage forged = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/DBus"),
                                                     QStringLiteral("org.freedesktop.DBus"),
                                                     QStringLiteral("NameOwnerChanged"));
    forged << portalName << portal.baseService() << impostor.baseService();
    send(impostor, forged);
    announce(impostor, 1);
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(mEffectiveChanges, 0);
    EXPECT_FALSE(QVAppearance::IsDarkMode());

    announce(portal, 1);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([this] { return mEffectiveChanges == 1; }));
    EXPECT_TRUE(QVAppearance::IsDarkMode());

    // The name moves: the former owner is now the one that is ignored.
    ASSERT_TRUE(portal.unregisterService(portalName));
    ASSERT_TRUE(impostor.registerService(portalName));
    announce(portal, 2);
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(mEffectiveChanges, 1);
    EXPECT_TRUE(QVAppearance::IsDarkMode());
    announce(impostor, 2);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([this] { return mEffectiveChanges == 2; }));
    EXPECT_FALSE(QVAppearance::IsDarkMode());
}

TEST_F(AppearanceTest, ApplyHookSeesEveryAppliedChange)
{
    std::vector<bool> applied;
    QVAppearance::SetApplyHook([&applied](bool dark) { applied.push_back(dark); });
    QVPreferences::Set(QVPreferences::kAppearanceID, QStringLiteral("Dark"));
    QVAppearance::SetInitialDarkMode();
    QVAppearance::HandleNotificationUpdateAppearanceChanged(Change(QStringLiteral("Light"), QStringLiteral("Action")));
    EXPECT_EQ(applied, (std::vector<bool>{true, false}));
}

TEST_F(AppearanceTest, SettingDarkAppliesOnlyWhenTheMessageReturns)
{
    ASSERT_TRUE(TestSupport::PrivateBus());
    // What the applications do: apply every change, their own included.
    struct Receiver : XNotificationCenter
    {
        std::optional<QVariantMap> received;
        void NotificationCallback(const QString&, const std::optional<QVariantMap>& info) override
        {
            received = info;
            QVAppearance::HandleNotificationUpdateAppearanceChanged(info);
        }
    } receiver;
    receiver.AddObserver(QStringLiteral("QV_AppearancePreferenceChanged"));
    std::optional<QVariantMap>& received = receiver.received;

    QVAppearance::SetPreference(QVAppearancePreference::Dark, QStringLiteral("Action"));
    EXPECT_EQ(QVPreferences::Copy(QVPreferences::kAppearanceID, std::nullopt), QStringLiteral("Dark"));
    EXPECT_FALSE(QVAppearance::IsDarkMode());
    ASSERT_TRUE(TestSupport::DrainBus());
    ASSERT_TRUE(received);
    EXPECT_EQ(*received, Change(QStringLiteral("Dark"), QStringLiteral("Action")));
    EXPECT_TRUE(QVAppearance::IsDarkMode());

    // Toggling from dark always stores Light, never System.
    QVAppearance::ToggleDarkModePreference(QStringLiteral("Action"));
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(QVPreferences::Copy(QVPreferences::kAppearanceID, std::nullopt), QStringLiteral("Light"));
    EXPECT_FALSE(QVAppearance::IsDarkMode());
}

} // namespace
