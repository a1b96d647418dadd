// The notice a user gets when the variables database had to be replaced, as the desktop's
// notification service receives it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QObject>

#include "Defines/QVVariables.h"
#include "TestSupport.h"

namespace
{

class FakeNotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QStringList summaries;
    QStringList bodies;
    QVariantMap lastHints;
    int lastTimeout = -1;

public slots:
    uint Notify(const QString& application, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout)
    {
        summaries << summary;
        bodies << body;
        lastHints = hints;
        lastTimeout = timeout;
        return uint(summaries.size());
    }
};

TEST(VariableNotice, UserIsToldWhereTheUnreadableFileWent)
{
    FakeNotificationService service;
    const TestSupport::ServedOnPrivateBus served(&service, QStringLiteral("/org/freedesktop/Notifications"),
                                                 QStringLiteral("org.freedesktop.Notifications"));
    ASSERT_TRUE(served);

    QVVariables::Finish();
    ASSERT_TRUE(TestSupport::WriteFile(QVVariables::DatabasePath(), QByteArray(4096, 'x')));
    QVVariables::Start();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !service.summaries.isEmpty(); }));
    EXPECT_EQ(service.summaries.first(), QStringLiteral("Could not open the Variables database."));
    EXPECT_TRUE(service.bodies.first().contains(QStringLiteral("~/.local/share/Quavrel/Quavrel Variables (unreadable ")));
    EXPECT_EQ(service.lastTimeout, 0); // stays until dismissed
    QVVariables::Finish();

}

} // namespace

#include "VariableNoticeTests.moc"
