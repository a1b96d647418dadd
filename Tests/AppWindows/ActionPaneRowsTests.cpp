// The action panes inside their rows of a macro's action list: an opened pane fills its row from
// the top, and every control it binds lies within the row, where a click reaches it.
#include <gtest/gtest.h>

#include "ActionEditors/ActionEditorRegistry.h"
#include "ActionEditors/Shared/ActionPaneFields.h"
#include "HIFramework/QVControl.h"
#include "MacroEditWindowTest.h"
#include "MacrosWindow/ActionList/ActionViewListItem.h"
#include "MacrosWindow/ActionList/ActionViewListItemController.h"
#include "MacrosWindow/ActionList/ActionViewListController.h"
#include "TestSupport.h"

class ActionPaneRows : public MacroEditWindowTest
{
};

TEST_F(ActionPaneRows, AnOpenedPaneFillsItsRowAndItsControlsLieWithin)
{
    ActionEditorRegistry::InstallActionEditors();
    const QVariantList actions{
        QVariantMap{{u"MacroActionType"_qs, u"SetActionDelay"_qs}, {u"ActionUID"_qs, qint64(1)},
                    {u"Preference"_qs, u"Clipboard"_qs}, {u"Value"_qs, u"0.02"_qs}, {u"IsDisclosed"_qs, true}},
        QVariantMap{{u"MacroActionType"_qs, u"SetNextEngineWindow"_qs}, {u"ActionUID"_qs, qint64(2)},
                    {u"Action"_qs, u"MoveAndResize"_qs}, {u"IsDisclosed"_qs, true}},
    };
    OpenOver(QVariantList{QVariantMap{
        {u"UID"_qs, u"7E2F0000-0000-4000-8000-000000000001"_qs},
        {u"Name"_qs, u"Work"_qs},
        {u"Macros"_qs, QVariantList{QVariantMap{{u"UID"_qs, u"7E2F0000-0000-4000-8000-000000000101"_qs},
                                                {u"Name"_qs, u"Panes"_qs},
                                                {u"Triggers"_qs, QVariantList()},
                                                {u"Actions"_qs, actions}}}}}});
    mPane->setMacro(MMacroSerializedObject::FindMacroByUID(u"7E2F0000-0000-4000-8000-000000000101"_qs));
    ActionViewListController* list = mPane->rootActionViewListController();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rows().size(), 2u);
    for (const auto& row : list->rows())
    {
        SCOPED_TRACE(row->pane() ? row->pane()->metaObject()->className() : "no pane");
        QVView* detail = row->actionDetailView();
        ASSERT_NE(detail, nullptr);
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return row->view()->height() == detail->height(); }, 5));
        EXPECT_EQ(detail->geometry(), QRect(0, 0, row->view()->width(), row->view()->height()));
        ActionPaneBinder* fields = row->pane()->paneFields();
        ASSERT_NE(fields, nullptr);
        for (const ActionPaneField& field : fields->rows())
        {
            QVControl* control = fields->control(field.outlet);
            const QRect inRow(control->mapTo(row->view(), QPoint(0, 0)), control->size());
            EXPECT_TRUE(row->view()->rect().contains(inRow)) << field.outlet;
        }
    }
}
