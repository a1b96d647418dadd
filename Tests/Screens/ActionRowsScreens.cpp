// The rows of a macro's action list: a plain row, one of each colour label, a disabled row, a
// search hit on the action itself (striped) and inside it only (plain), a row with a warning and
// a row being renamed, with the first row selected in the focused list of the key window and, in
// the second screen, of a window that is not key. The probes read the outline's width and colour,
// the dimming inside the outline and the stripes of a search hit.
#include <gtest/gtest.h>

#include <QLabel>

#include "Descriptions/ActionColor.h"
#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVWindow.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "MacrosWindow/ActionList/ActionViewListItem.h"
#include "MacrosWindow/ActionList/ActionViewListController.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "Platform/Platform.h"
#include "ScreenRegistry.h"
#include "TestSupport.h"
#include "UITestSupport.h"
#include "Utility/Colors/NamedColors.h"

namespace
{
QString ActionRowsScreenUID(int n)
{
    return QStringLiteral("7E5D0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

class ActionRowsScreenSource : public ActionViewListSource
{
public:
    void actionViewListChange(ActionViewListController*, const QString&) override {}
};

// Row numbers of the screen, top to bottom.
enum ActionRowsScreenRow : int
{
    kArPlain = 0,
    kArFirstColour = 1, // … one per label, Red to Purple
    kArDisabled = 9,
    kArSearchHit = 10,
    kArSearchHitInside = 11,
    kArWarning = 12,
    kArRenaming = 13,
    kArRowCount = 14,
};

struct ActionRowsScreen
{
    ActionRowsScreen(bool key)
    {
        QVLayoutLoader::InstallToolkitClasses();
        EditorFields::InstallClasses();
        MacrosWindowController::InstallClasses();
        // Actions are found by number in the editor alone.
        Platform::SetProcessRole(Platform::ProcessRole::Editor);
        QVariantList actions;
        for (int i = 0; i < kArRowCount; ++i)
        {
            QVariantMap action{{u"MacroActionType"_qs, u"Comment"_qs},
                               {u"Title"_qs, QStringLiteral("Step %1").arg(i + 1)},
                               {u"Text"_qs, u"text"_qs},
                               {u"ActionUID"_qs, qint64(i + 1)}};
            if (i >= kArFirstColour && i < kArDisabled)
                action.insert(u"ActionColor"_qs, QString::fromLatin1(kActionColorTypeNames[i]));
            if (i == kArDisabled)
                action.insert(u"IsActive"_qs, false);
            actions << action;
        }
        domain = std::make_unique<MMacroDomain>();
        domain->LoadFromPropertyList(
            QVariantMap{{u"MacroGroups"_qs,
                         QVariantList{QVariantMap{{u"UID"_qs, ActionRowsScreenUID(1)},
                                                  {u"Name"_qs, u"Work"_qs},
                                                  {u"Macros"_qs, QVariantList{QVariantMap{{u"UID"_qs, ActionRowsScreenUID(101)},
                                                                                          {u"Name"_qs, u"Rows"_qs},
                                                                                          {u"Triggers"_qs, QVariantList()},
                                                                                          {u"Actions"_qs, actions}}}}}}}},
            std::nullopt);
        window = std::make_unique<QVWindow>(QRectF(100, 100, 420, 30 * kArRowCount + 10));
        auto* scroll = new QVScrollView(QRectF(0, 0, 420, 30 * kArRowCount + 10));
        window->contentView()->addSubview(scroll);
        list = new ViewList(QRectF(0, 0, 420, 30 * kArRowCount));
        scroll->setDocumentView(list);
        controller = std::make_unique<ActionViewListController>(list, &source);
        controller->setActions(MMacroSerializedObject::FindMacroByUID(ActionRowsScreenUID(101))->GetActionList());
        window->show();
        if (key)
            window->makeKeyWindow();
        list->setSingleSelectedView(Card(kArPlain));
        window->makeFirstResponder(list);
        Card(kArSearchHit)->setMatched(true, false);
        Card(kArSearchHitInside)->setMatched(true, true);
        controller->controllerAtIndex(kArWarning)->setWarning(u"This action may wait for ever."_qs);
        controller->controllerAtIndex(kArRenaming)->doRename();
        TestSupport::RunMainLoopUntil([&] { return window->isVisible(); }, 5);
    }
    ~ActionRowsScreen()
    {
        controller.reset();
        window.reset();
        domain.reset();
        Platform::SetProcessRole(Platform::ProcessRole::Engine);
    }
    ActionViewListItem* Card(int row) const { return controller->controllerAtIndex(row)->actionViewListItem(); }
    QImage Shot() const { return window->grab().toImage(); }

    std::unique_ptr<MMacroDomain> domain;
    ActionRowsScreenSource source;
    std::unique_ptr<QVWindow> window;
    ViewList* list = nullptr;
    std::unique_ptr<ActionViewListController> controller;
};

std::unique_ptr<QWidget> ActionRowsPicture(const ActionRowsScreen& screen)
{
    auto label = std::make_unique<QLabel>();
    label->setPixmap(screen.window->grab());
    label->adjustSize();
    return label;
}

bool ActionRowsNear(const QColor& a, const QColor& b, int tolerance = 10)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}
} // namespace

QV_REGISTER_SCREEN(ActionRows, "ActionRows")
{
    return ActionRowsPicture(ActionRowsScreen(true));
}

QV_REGISTER_SCREEN(ActionRowsNotKey, "ActionRowsNotKey")
{
    return ActionRowsPicture(ActionRowsScreen(false));
}

TEST(ActionRowsScreens, TheOutlineTheDimmingAndTheStripes)
{
    const ActionRowsScreen screen(true);
    const QImage shot = screen.Shot();
    QWidget* grabbed = screen.window.get();
    // The outline runs along the card, 2 points in: 2.0 wide in the selected colour on the
    // selected row of the focused list, 1.0 and grey elsewhere.
    ActionViewListItem* selected = screen.Card(kArPlain);
    ASSERT_TRUE(selected->selected());
    ASSERT_TRUE(selected->focused());
    EXPECT_EQ(selected->outlineWidth(), 2.0);
    const QRectF card = ActionViewListItem::CardRect(selected->bounds());
    const double middle = card.center().x();
    EXPECT_TRUE(ActionRowsNear(TestSupport::PixelAt(shot, grabbed, selected, QPointF(middle, card.top() - 0.5)), ActionColor::Stroke(true)))
        << TestSupport::PixelAt(shot, grabbed, selected, QPointF(middle, card.top() - 0.5)).name().toStdString() << " "
        << ActionColor::Stroke(true).name().toStdString();
    ActionViewListItem* plain = screen.Card(kArFirstColour);
    EXPECT_EQ(plain->outlineWidth(), 1.0);
    EXPECT_EQ(plain->outlineColor(), ActionColor::Stroke(false));
    EXPECT_TRUE(ActionRowsNear(TestSupport::PixelAt(shot, grabbed, plain, QPointF(middle, card.top() - 0.5)), ActionColor::Stroke(false), 40));

    // The dimming lies inside the outline: the outline of the disabled card is drawn as the
    // others', and the card's inside is the disabled fill under the mask.
    ActionViewListItem* disabled = screen.Card(kArDisabled);
    ASSERT_TRUE(disabled->disabled());
    const QRectF mask = ActionViewListItemDisableView::MaskRect(disabled->bounds());
    EXPECT_TRUE(card.contains(mask));
    EXPECT_EQ(mask, card.adjusted(1, 1, -1, -1));
    EXPECT_TRUE(ActionRowsNear(TestSupport::PixelAt(shot, grabbed, disabled, QPointF(middle, card.top() - 0.5)),
                     TestSupport::PixelAt(shot, grabbed, plain, QPointF(middle, card.top() - 0.5)), 40));

    // A hit on the action is striped (two colours along a line through the card), a hit inside it
    // only is plain.
    const auto colours = [&](ActionViewListItem* row) {
        QSet<QRgb> seen;
        for (double x = card.left() + 40; x < card.right() - 40; x += 3)
            seen.insert(TestSupport::PixelAt(shot, grabbed, row, QPointF(x, card.bottom() - 3)).rgb());
        return seen.size();
    };
    EXPECT_GE(colours(screen.Card(kArSearchHit)), 2);
    EXPECT_EQ(colours(screen.Card(kArSearchHitInside)), 1);
}
