// The macro editor's trigger rows: adding a trigger through the new-trigger menu (opened as the
// add button goes down), the menu's order, enabling and help items, an edit in a pane replacing
// one trigger while the rows stay, removing a trigger rebuilding them, a pane kept for the same
// type and replaced for another, the search marking, and the tap-count menus.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QTest>

#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/FlippedView.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "Defines/QVPreferences.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "MacrosWindow/AddRemoveTriggerEntryController.h"
#include "MacrosWindow/MacroEditDetailController.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "MacrosWindow/MacrosWindowUndo.h"
#include "Platform/Platform.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "TriggerEditors/TapCountMenus.h"
#include "TestSupport.h"
#include "Triggers/THotKeyTrigger.h"
#include "Triggers/TTriggerFactory.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "TriggerEditors/TGenericTriggerEditor.h"
#include "TriggerEditors/TriggerEditorRegistry.h"
#include "MacroEditWindowTest.h"
#include "UITestSupport.h"
#include "Utility/Text/StringSearcher.h"

using TestSupport::RunMainLoopUntil;

namespace
{
QString RowsUID(int n)
{
    return QStringLiteral("7E1A0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

QVariantMap RowsHotKey(qint64 keyCode)
{
    return {{QStringLiteral("MacroTriggerType"), QStringLiteral("HotKey")},
            {QStringLiteral("KeyCode"), keyCode},
            {QStringLiteral("Modifiers"), qint64(256)}};
}

// A hot key pane of the test's own: a key field that takes the focus, and an edit of the key.
class RowsHotKeyPane : public TriggerEditorProtocol
{
public:
    static inline int made = 0;
    static constexpr double kHeight = 40;

    RowsHotKeyPane() : mView(new QVView(QRectF(0, 0, 400, kHeight))), mField(new QVTextField(QRectF(10, 8, 200, 24)))
    {
        ++made;
        mView->addSubview(mField);
    }
    ~RowsHotKeyPane() override { delete mView.data(); }
    QVView* view() const override { return mView; }
    QObject* setTrigger(const TBaseTrigger& trigger) override
    {
        mTrigger = trigger.Clone();
        return mField;
    }
    const TBaseTrigger* trigger() const override { return mTrigger.get(); }
    void entryWasRemoved() override { ++removedCalls; }
    void SetupWithController(TriggerEditorRow* row) override { mRow = row; }

    void TypeKey(uint32_t keyCode)
    {
        static_cast<THotKeyTrigger*>(mTrigger.get())->SetKeystroke(256, keyCode);
        mRow->triggerEditorSave(this);
    }
    QVTextField* field() const { return mField; }
    static inline int removedCalls = 0;

private:
    QPointer<QVView> mView;
    QPointer<QVTextField> mField;
    std::unique_ptr<TBaseTrigger> mTrigger;
    TriggerEditorRow* mRow = nullptr;
};

class MacroEditTriggerRowsTest : public MacroEditWindowTest
{
protected:
    void SetUp() override
    {
        TriggerEditorRegistry::Register(u"THotKeyTriggerEditor"_qs, [] { return std::make_unique<RowsHotKeyPane>(); });
        const QVariantMap palette{{QStringLiteral("MacroTriggerType"), QStringLiteral("MacroPalette")}};
        auto macro = [](int n, const QString& name, const QVariantList& triggers) {
            return QVariantMap{{QStringLiteral("UID"), RowsUID(n)},
                               {QStringLiteral("Name"), name},
                               {QStringLiteral("Triggers"), triggers},
                               {QStringLiteral("Actions"), QVariantList()}};
        };
        OpenOver(QVariantList{QVariantMap{
            {QStringLiteral("UID"), RowsUID(1)},
            {QStringLiteral("Name"), QStringLiteral("Work")},
            {QStringLiteral("Macros"),
             QVariantList{macro(101, u"None"_qs, {}), macro(102, u"Keys"_qs, {RowsHotKey(38), palette, RowsHotKey(40)})}}}});
    }
    void TearDown() override
    {
        MacroEditWindowTest::TearDown();
        TriggerEditorRegistry::Unregister(u"THotKeyTriggerEditor"_qs);
    }

    static MMacro* Macro(int n) { return MMacroSerializedObject::FindMacroByUID(RowsUID(n)); }
    AddRemoveTriggerEntryController* Row(int index) const
    {
        return qobject_cast<AddRemoveTriggerEntryController*>(mPane->triggersController()->entryControllerAtIndex(index));
    }
    // Presses the row's shown add button as the user does and waits for the menu.
    QVMenu* OpenNewTriggerMenu(AddRemoveTriggerEntryController* row, Qt::KeyboardModifiers modifiers = {})
    {
        QVButton* button = row->addAloneButton()->isHidden() ? row->addButton() : row->addAloneButton();
        if (modifiers & Qt::AltModifier)
            QTest::keyPress(mWindow->window(), Qt::Key_Alt, Qt::AltModifier);
        QTest::mousePress(button->button(), Qt::LeftButton, modifiers);
        QVMenu* menu = mPane->newTriggerMenuButton()->menu();
        EXPECT_TRUE(RunMainLoopUntil([&] { return menu->isVisible(); }, 5));
        return menu;
    }
    static std::vector<std::pair<QString, bool>> Items(QVMenu* menu)
    {
        std::vector<std::pair<QString, bool>> items;
        for (QVMenuItem* item : menu->items())
            if (!item->isSeparator())
                items.emplace_back(item->title(), item->isEnabled());
        return items;
    }
};

TEST_F(MacroEditTriggerRowsTest, ChoosingHotKeyReplacesTheAddOnlyRowAndFocusesThePane)
{
    mPane->setMacro(Macro(101));
    ASSERT_EQ(mPane->triggersController()->countOfEntries(), 1);
    AddRemoveTriggerEntryController* addOnly = Row(0);
    EXPECT_FALSE(addOnly->hasInfo());
    EXPECT_FALSE(addOnly->addAloneButton()->isHidden());
    EXPECT_TRUE(addOnly->triggerDescription()->isHidden());
    QVMenu* menu = OpenNewTriggerMenu(addOnly);
    QVMenuItem* hotKey = menu->itemWithTag(kTriggerTypeHotKey);
    ASSERT_NE(hotKey, nullptr);
    menu->setActiveAction(hotKey);
    QTest::keyClick(menu, Qt::Key_Return);
    ASSERT_TRUE(RunMainLoopUntil([&] { return mSaved.contains(u"Trigger Add"_qs); }, 5));
    ASSERT_EQ(Macro(101)->GetTriggerList().size(), 1u);
    EXPECT_EQ(Macro(101)->GetTriggerList().front()->GetTriggerType(), kTriggerTypeHotKey);
    ASSERT_EQ(mPane->triggersController()->countOfEntries(), 1);
    AddRemoveTriggerEntryController* row = Row(0);
    EXPECT_NE(row, addOnly);
    EXPECT_TRUE(row->hasInfo());
    EXPECT_EQ(row->triggerDescription()->stringValue(), TTriggerFactory::GetTriggerTypeDescription(kTriggerTypeHotKey));
    auto* pane = dynamic_cast<RowsHotKeyPane*>(row->triggerEditor());
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(RunMainLoopUntil([&] { return mWindow->window()->firstResponder() == pane->field(); }, 5));
    // The row is as high as its pane below the row's own line, and 3 more.
    EXPECT_EQ(row->view()->frame().height(),
              std::trunc(RowsHotKeyPane::kHeight + AddRemoveTriggerEntryController::BaseHeight() + 3));
}

TEST_F(MacroEditTriggerRowsTest, TheMenuOrderEnablingAndHelpItems)
{
    mPane->setMacro(Macro(102));
    ASSERT_EQ(mPane->triggersController()->countOfEntries(), 3);
    QVMenu* menu = OpenNewTriggerMenu(Row(2));
    const auto plain = Items(menu);
    ASSERT_EQ(plain.size(), size_t(kTriggerTypeCount));
    const TriggerType leading[] = {kTriggerTypeHotKey, kTriggerTypeMacroPalette, kTriggerTypeStatusMenu,
                                   kTriggerTypeTypedString};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(plain[i].first, TTriggerFactory::GetTriggerTypeDescription(leading[i]));
    for (size_t i = 5; i < plain.size(); ++i)
        EXPECT_LE(plain[i - 1].first.compare(plain[i].first), 0) << "the rest sorted by title";
    // The palette trigger has no settings and is there already; hot keys have settings.
    EXPECT_TRUE(plain[0].second);
    EXPECT_FALSE(plain[1].second);
    EXPECT_TRUE(plain[2].second);
    menu->close();
    QTest::mouseRelease(Row(2)->addButton()->button(), Qt::LeftButton);

    menu = OpenNewTriggerMenu(Row(2), Qt::AltModifier);
    const auto help = Items(menu);
    QTest::keyRelease(mWindow->window(), Qt::Key_Alt);
    ASSERT_EQ(help.size(), plain.size());
    for (size_t i = 0; i < help.size(); ++i)
    {
        EXPECT_EQ(help[i].first, u"Help: "_qs + plain[i].first);
        EXPECT_TRUE(help[i].second) << help[i].first.toStdString();
    }
    menu->close();
    EXPECT_EQ(MacroEditDetailController::TriggerHelpAnchor(u"Help: Macro Palette Trigger"_qs), u"Macro_Palette"_qs);
}

TEST_F(MacroEditTriggerRowsTest, AnEditReplacesOneTriggerAndKeepsTheRows)
{
    mPane->setMacro(Macro(102));
    const std::vector<AddRemoveEntryController*> before = mPane->triggersController()->entryControllers();
    auto* pane = dynamic_cast<RowsHotKeyPane*>(Row(2)->triggerEditor());
    ASSERT_NE(pane, nullptr);
    pane->TypeKey(45);
    EXPECT_EQ(mSaved, QStringList{u"Trigger Change"_qs});
    const TTriggerList& triggers = Macro(102)->GetTriggerList();
    ASSERT_EQ(triggers.size(), 3u);
    EXPECT_EQ(static_cast<const THotKeyTrigger*>(triggers[2].get())->GetKeyCode(), 45u);
    EXPECT_EQ(static_cast<const THotKeyTrigger*>(triggers[0].get())->GetKeyCode(), 38u);
    EXPECT_EQ(mPane->triggersController()->entryControllers(), before) << "every row object is kept";
    EXPECT_EQ(Row(2)->triggerEditor(), pane);

    // The remove button rebuilds the rows after the removed one.
    QTest::mouseClick(Row(0)->removeButton()->button(), Qt::LeftButton);
    EXPECT_EQ(mSaved, (QStringList{u"Trigger Change"_qs, u"Trigger Change"_qs}));
    ASSERT_EQ(Macro(102)->GetTriggerList().size(), 2u);
    EXPECT_EQ(Macro(102)->GetTriggerList()[0]->GetTriggerType(), kTriggerTypeMacroPalette);
    ASSERT_EQ(mPane->triggersController()->countOfEntries(), 2);
    EXPECT_NE(mPane->triggersController()->entryControllerAtIndex(0), before[1]);
}

TEST_F(MacroEditTriggerRowsTest, ThePaneStaysForTheSameTypeAndIsReplacedForAnother)
{
    mPane->setMacro(Macro(102));
    AddRemoveTriggerEntryController* row = Row(0);
    auto* pane = dynamic_cast<RowsHotKeyPane*>(row->triggerEditor());
    ASSERT_NE(pane, nullptr);
    const int made = RowsHotKeyPane::made;
    const int removed = RowsHotKeyPane::removedCalls;
    const auto otherKey = TBaseTrigger::CreateFromPropertyList(RowsHotKey(50));
    row->setTrigger(*otherKey);
    EXPECT_EQ(row->triggerEditor(), pane);
    EXPECT_EQ(RowsHotKeyPane::made, made);
    EXPECT_EQ(static_cast<const THotKeyTrigger*>(row->trigger())->GetKeyCode(), 50u);

    const auto palette =
        TBaseTrigger::CreateFromPropertyList(QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("MacroPalette")}});
    row->setTrigger(*palette);
    EXPECT_EQ(RowsHotKeyPane::removedCalls, removed + 1) << "the old pane is told before it goes";
    auto* generic = dynamic_cast<TGenericTriggerEditor*>(row->triggerEditor());
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(generic->view()->superview(), row->view());
    EXPECT_FALSE(generic->view()->isHidden());
    EXPECT_EQ(row->view()->frame().height(),
              std::trunc(generic->view()->frame().height() + AddRemoveTriggerEntryController::BaseHeight() + 3));
    EXPECT_EQ(row->triggerDescription()->stringValue(),
              TTriggerFactory::GetTriggerTypeDescription(kTriggerTypeMacroPalette));
}

TEST_F(MacroEditTriggerRowsTest, TheSearchMarksMatchingRows)
{
    mPane->setMacro(Macro(102));
    StringSearcher empty{QString()};
    mPane->updateForSearchChanged(empty);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Row(i)->isMatched()) << "an empty search marks nothing";
    StringSearcher palette(u"Palette"_qs);
    mPane->updateForSearchChanged(palette);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const bool matches = Macro(102)->GetTriggerList()[size_t(i)]->MatchesTextSearch(palette);
        EXPECT_EQ(Row(i)->isMatched(), matches);
        EXPECT_EQ(qobject_cast<FlippedView*>(Row(i)->view())->color().has_value(), matches);
    }
    EXPECT_TRUE(Row(1)->isMatched());
    mPane->updateForSearchChanged(empty);
    EXPECT_FALSE(qobject_cast<FlippedView*>(Row(1)->view())->color().has_value());
}

TEST_F(MacroEditTriggerRowsTest, TheRemoteTriggerWarningEndsWithItsButtonsAndCanBeTurnedOff)
{
    mPane->setMacro(Macro(101));
    const auto clickButton = [](QDialog* sheet, const QString& title) {
        for (QVButton* button : sheet->findChildren<QVButton*>())
            if (button->title() == title)
            {
                QTest::mouseClick(button->button(), Qt::LeftButton);
                return true;
            }
        return false;
    };
    for (const QString& title : {u"OK"_qs, u"Don’t Warn Again"_qs})
    {
        SCOPED_TRACE(title.toStdString());
        mPane->warnRemoteTrigger();
        QPointer<QDialog> sheet = mPane->remoteTriggerWarningSheet();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(qvr::attachedSheet(mWindow->window()), sheet.data());
        ASSERT_TRUE(clickButton(sheet, title));
        EXPECT_TRUE(RunMainLoopUntil([&] { return qvr::attachedSheet(mWindow->window()) == nullptr; }, 5));
        EXPECT_EQ(mPane->remoteTriggerWarningSheet(), nullptr);
    }
    EXPECT_FALSE(QVPreferences::Get(QVPreferences::kWarnRemoteTriggerID));
    mPane->warnRemoteTrigger();
    EXPECT_EQ(mPane->remoteTriggerWarningSheet(), nullptr) << "turned off, the warning stays away";
    QVPreferences::Remove(QVPreferences::kWarnRemoteTriggerID);
}

TEST(TriggerRowTapMenus, TheDefaultMaximumAddsFourTapsOnceAndMoreOnDemand)
{
    QVPopUpButton popUp;
    QVMenu* menu = popUp.menu();
    for (int tag : {101, 102, 103, 201, 202, 203})
    {
        const int taps = tag % 100;
        auto* item = new QVMenuItem(tag > 200 ? QStringLiteral("Only tapped %1 times").arg(taps)
                                              : QStringLiteral("Tapped %1 times").arg(taps),
                                    QByteArray("doTaps:"), QString(), menu);
        item->setTag(tag);
        menu->addItem(item);
    }
    TapCountMenus::setupTappedMenu(menu);
    TapCountMenus::setupTappedMenu(menu);
    std::vector<int64_t> tags;
    for (QVMenuItem* item : menu->items())
        tags.push_back(item->tag());
    EXPECT_EQ(tags, (std::vector<int64_t>{101, 102, 103, 201, 202, 203, 104, 204}));
    EXPECT_EQ(menu->itemWithTag(104)->title(), u"Tapped 4 times"_qs);
    EXPECT_EQ(menu->itemWithTag(204)->title(), u"Only tapped 4 times"_qs);

    struct Case
    {
        bool only;
        int taps;
        int64_t tag;
        const char* title;
    };
    const Case cases[] = {{false, 7, 107, "Tapped 7 times"}, {true, 7, 207, "Only tapped 7 times"},
                          {false, 2, 102, "Tapped 2 times"}, {true, 4, 204, "Only tapped 4 times"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tag);
        const qsizetype count = menu->items().size();
        TapCountMenus::selectTappedPopUpButton(&popUp, c.only, c.taps);
        ASSERT_NE(popUp.selectedItem(), nullptr);
        EXPECT_EQ(popUp.selectedItem()->tag(), c.tag);
        EXPECT_EQ(popUp.selectedItem()->title(), QString::fromUtf8(c.title));
        EXPECT_EQ(menu->items().size(), count + (c.taps > 4 ? 1 : 0));
    }
}

TEST(TriggerRowLayout, TheLayoutsAreSound)
{
    QVLayoutLoader::InstallToolkitClasses();
    EditorFields::InstallClasses();
    MacroEditDetailController::InstallClasses();
    for (const QString name : {u"AddRemoveTriggerEntryView"_qs, u"RemoteTriggerWarningSheet"_qs})
    {
        QFile file(u":/Editor/Layouts/"_qs + name + u".json"_qs);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(QVLayoutLoader::Lint(name, file.readAll()), QStringList());
    }
}
} // namespace
