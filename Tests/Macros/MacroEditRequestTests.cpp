#include <gtest/gtest.h>

#include <QDBusConnection>

#include "FakeEditor.h"
#include "MacroTestSupport.h"
#include "Macros/MMacro.h"
#include "Platform/SessionBus.h"

namespace
{

TEST(MacroEditRequestTest, EditRequestsReachTheEditorOverTheBus)
{
    ASSERT_TRUE(TestSupport::PrivateBus());
    QDBusConnection bus = Platform::SessionBus();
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
