#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QObject>

#include "MacroTestSupport.h"
#include "Macros/MMacro.h"

// Stands in for the editor on the test's private bus and records what it is asked.
class FakeEditor : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.tollmere.quavrel.editor")

public:
    QStringList requests;

public slots:
    void EditMacro(const QString& uid, qlonglong actionUID)
    {
        requests << QStringLiteral("EditMacro %1 %2").arg(uid).arg(actionUID);
    }
    void SelectAction(qlonglong actionUID) { requests << QStringLiteral("SelectAction %1").arg(actionUID); }
};

namespace
{

TEST(MacroEditRequestTest, EditRequestsReachTheEditorOverTheBus)
{
    ASSERT_TRUE(TestSupport::PrivateBus());
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    FakeEditor editor;
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/com/tollmere/quavrel/editor"), &editor,
                                   QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(QStringLiteral("com.tollmere.quavrel.editor")));

    MMacro macro;
    macro.Edit(42);
    macro.SetEditUID(QStringLiteral("OTHER-UID"));
    macro.Edit();
    MMacro::EditAction(0); // nothing to select: not sent
    MMacro::EditAction(7);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return editor.requests.size() >= 3; }));
    TestSupport::RunMainLoopFor(0.1);
    EXPECT_EQ(editor.requests, (QStringList{QStringLiteral("EditMacro %1 42").arg(macro.GetUID()),
                                            QStringLiteral("EditMacro OTHER-UID 0"), QStringLiteral("SelectAction 7")}));

    bus.unregisterService(QStringLiteral("com.tollmere.quavrel.editor"));
    bus.unregisterObject(QStringLiteral("/com/tollmere/quavrel/editor"));
}

} // namespace

#include "MacroEditRequestTests.moc"
