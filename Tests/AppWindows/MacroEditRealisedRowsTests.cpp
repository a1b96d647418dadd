// A macro chosen in the macro editor: the action rows in sight come with their title bars (a row
// shown without one is a blank card) and inside the editor's document (a row past its end can
// be neither seen nor clicked), the rows far below the visible part are not made at all, and
// scrolling the editor brings the rows it reaches in with their titles.
#include <gtest/gtest.h>

#include "Actions/Framework/HActionList.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/XiblessLabelView.h"
#include "Macros/MMacro.h"
#include "MacrosWindow/ActionList/ActionViewListController.h"
#include "MacrosWindow/ActionList/ActionViewListItemController.h"
#include "MacroEditWindowTest.h"
#include "TestSupport.h"
#include "Views/ViewList.h"

namespace
{
QString RealisedUID(int n)
{
    return QStringLiteral("7E2D0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

class MacroEditRealisedRowsTest : public MacroEditWindowTest
{
protected:
    static constexpr int kActions = 200;

    void SetUp() override
    {
        QVariantList actions;
        for (int i = 1; i <= kActions; ++i)
            actions << QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Comment")},
                                   {QStringLiteral("Title"), QStringLiteral("Step %1").arg(i)},
                                   {QStringLiteral("Text"), QString()},
                                   {QStringLiteral("ActionUID"), qint64(i)}};
        OpenOver(QVariantList{QVariantMap{
            {QStringLiteral("UID"), RealisedUID(1)},
            {QStringLiteral("Name"), QStringLiteral("Work")},
            {QStringLiteral("Macros"),
             QVariantList{QVariantMap{{QStringLiteral("UID"), RealisedUID(101)},
                                      {QStringLiteral("Name"), QStringLiteral("Long")},
                                      {QStringLiteral("Triggers"), QVariantList()},
                                      {QStringLiteral("Actions"), actions}},
                          QVariantMap{{QStringLiteral("UID"), RealisedUID(102)},
                                      {QStringLiteral("Name"), QStringLiteral("Empty")},
                                      {QStringLiteral("Triggers"), QVariantList()},
                                      {QStringLiteral("Actions"), QVariantList()}},
                          QVariantMap{{QStringLiteral("UID"), RealisedUID(103)},
                                      {QStringLiteral("Name"), QStringLiteral("Single")},
                                      {QStringLiteral("Triggers"), QVariantList()},
                                      {QStringLiteral("Actions"), QVariantList{actions.first()}}}}}}});
        mList = mPane->rootActionViewListController();
        ASSERT_NE(mList, nullptr);
    }
    // Whether row `index` is shown and has its title bar.
    bool Titled(size_t index) const
    {
        const auto& rows = mList->rows();
        return index < rows.size() && rows[index]->titleBarLoaded() && rows[index]->view() &&
               !rows[index]->view()->isHidden();
    }
    // Whether row `index` lies inside the editor's scrolled document, where it can be scrolled
    // to, seen and clicked.
    bool InDocument(size_t index) const
    {
        const QVScrollView* scroll = mList->actionsViewList()->enclosingScrollView();
        const QWidget* document = scroll ? scroll->documentView() : nullptr;
        const QWidget* row = index < mList->rows().size() ? mList->rows()[index]->view() : nullptr;
        if (!document || !row)
            return false;
        const QRect frame(row->mapTo(document, QPoint(0, 0)), row->size());
        return document->rect().contains(frame);
    }
    size_t TitledCount() const
    {
        size_t count = 0;
        for (size_t i = 0; i < mList->rows().size(); ++i)
            count += Titled(i) ? 1 : 0;
        return count;
    }

    ActionViewListController* mList = nullptr;
};

TEST_F(MacroEditRealisedRowsTest, AMacroOfOneActionShowsItsRow)
{
    mPane->setMacro(MMacroSerializedObject::FindMacroByUID(RealisedUID(103)));
    ASSERT_EQ(mList->rows().size(), size_t(1));
    EXPECT_TRUE(Titled(0));
    EXPECT_TRUE(InDocument(0)) << "the row lies below the end of the editor's document";
}

TEST_F(MacroEditRealisedRowsTest, ChosenMacroShowsTitledRowsInSightAndMakesTheRestWhenScrolledTo)
{
    // Chosen after another, as a click in the macro list does (the list in sight all along).
    mPane->setMacro(MMacroSerializedObject::FindMacroByUID(RealisedUID(102)));
    mPane->setMacro(MMacroSerializedObject::FindMacroByUID(RealisedUID(101)));
    ASSERT_EQ(mList->rows().size(), size_t(kActions));
    EXPECT_TRUE(Titled(0));
    EXPECT_FALSE(Titled(kActions - 1)) << "a row far out of sight was made";
    const size_t inSight = TitledCount();
    EXPECT_LT(inSight, size_t(kActions / 2));

    QVScrollView* scroll = mList->actionsViewList()->enclosingScrollView();
    ASSERT_NE(scroll, nullptr);
    ASSERT_NE(scroll->documentView(), nullptr);
    scroll->scrollToPoint(QPointF(0, scroll->documentView()->frame().height()));
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return Titled(kActions - 1); }, 5))
        << "scrolled to the end, the last row is not shown with its title";
    EXPECT_TRUE(InDocument(kActions - 1)) << "the last row lies below the end of the editor's document";
    EXPECT_EQ(mList->rows()[kActions - 1]->actionTitleTextField()->stringValue().value_or(QString()),
              QStringLiteral("Comment: Step 200"));
}
} // namespace

