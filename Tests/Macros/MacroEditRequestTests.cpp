#include <gtest/gtest.h>

#include "FakeEditor.h"
#include "MacroTestSupport.h"
#include "Macros/MMacro.h"

namespace
{

TEST(MacroEditRequestTest, EditRequestsReachTheEditorOverTheBus)
{
    FakeEditor editor;
    const TestSupport::ServedOnPrivateBus served(&editor, QStringLiteral("/com/tollmere/quavrel/editor"),
                                                 QStringLiteral("com.tollmere.quavrel.editor"));
    ASSERT_TRUE(served);

    MMacro macro;
    macro.Edit(42);
    macro.SetEditUID(QStringLiteral("OTHER-UID"));
    macro.Edit();
    MMacro::EditAction(0); // nothing to select: not sent
    MMacro::EditAction(7);
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(editor.requests, (QStringList{QStringLiteral("EditMacro %1 42").arg(macro.GetUID()),
                                            QStringLiteral("EditMacro OTHER-UID 0"), QStringLiteral("SelectAction 7")}));
}

} // namespace
