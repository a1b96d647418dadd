// The favourite actions: what an editor load of the macro file keeps of them (malformed ones are
// dropped one by one, duplicates kept, in order), their form for the save, and the insert-action
// picker listing them after the catalogue, turning its help button into Delete Favorite Action
// for one and deleting only that one as an undoable change, with a picture of the chosen
// entry's action rows beside the list.
#include <gtest/gtest.h>

#include <QFile>
#include <QPlainTextEdit>
#include <QTest>

#include "Defines/QVPreferences.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MacroEditWindowTest.h"
#include "MacrosWindow/ActionList/ActionViewListController.h"
#include "MacrosWindow/AddActionByName.h"
#include "MacrosWindow/FavoriteActions.h"
#include "MacrosWindow/FavoriteAddSheet.h"
#include "MacrosWindow/NewAction.h"
#include "TestSupport.h"
#include "UITestSupport.h"
#include "XCAF/XPropertyList.h"

using TestSupport::RunMainLoopUntil;

namespace FavoriteActionsTests
{
QVariantMap FavoriteComment(const QString& title)
{
    return {{QStringLiteral("MacroActionType"), QStringLiteral("Comment")},
            {QStringLiteral("Title"), title},
            {QStringLiteral("Text"), QString()}};
}

QVariantMap Favorite(const QVariant& name, const QVariantList& actions)
{
    return {{QStringLiteral("Name"), name}, {QStringLiteral("Actions"), actions}};
}

QStringList FavoriteNames()
{
    QStringList names;
    for (const FavoriteActions::Entry& entry : FavoriteActions::GetList())
        names << entry.name;
    return names;
}

class FavoriteActionsTest : public MacroEditWindowTest
{
protected:
    void Open(const QVariant& favorites)
    {
        FavoriteActions::Install();
        QVariantMap root;
        if (favorites.isValid())
            root.insert(QStringLiteral("FavoriteActions"), favorites);
        const QVariantList groups{QVariantMap{
            {QStringLiteral("UID"), QStringLiteral("7E3F0000-0000-4000-8000-000000000001")},
            {QStringLiteral("Name"), QStringLiteral("Work")},
            {QStringLiteral("Macros"),
             QVariantList{QVariantMap{{QStringLiteral("UID"), QStringLiteral("7E3F0000-0000-4000-8000-000000000101")},
                                      {QStringLiteral("Name"), QStringLiteral("Notes")},
                                      {QStringLiteral("Triggers"), QVariantList()},
                                      {QStringLiteral("Actions"), QVariantList{FavoriteComment(u"First"_qs)}}}}}}};
        OpenOver(groups, root);
    }
    void TearDown() override
    {
        MacroEditWindowTest::TearDown();
        FavoriteActions::LoadFromPropertyList(QVariant());
        MMacroDomain::SetFavoriteActionsLoadedHook({});
    }
};

TEST_F(FavoriteActionsTest, ALoadKeepsTheSoundFavouritesInOrder)
{
    struct Case
    {
        const char* name;
        QVariant favorites;
        QStringList loaded;
    };
    const Case cases[] = {
        {"no key", QVariant(), {}},
        {"not an array", QVariant(u"Greet"_qs), {}},
        {"empty", QVariantList(), {}},
        {"broken ones dropped, duplicates kept",
         QVariantList{Favorite(u"Greet"_qs, {FavoriteComment(u"Hello"_qs)}), Favorite(qint64(7), {FavoriteComment(u"x"_qs)}),
                      u"not a dictionary"_qs, QVariantMap{{QStringLiteral("Name"), QStringLiteral("No actions")}},
                      Favorite(u"Nothing"_qs, {}), Favorite(u"greet"_qs, {FavoriteComment(u"Hi"_qs)})},
         {u"Greet"_qs, u"Nothing"_qs, u"greet"_qs}},
    };
    // Whoever shows favourites hears of every load, whatever it held, in this order; while it
    // clears its rows the old entries are still there, and they are gone when it rebuilds.
    QStringList heard;
    const int holder = FavoriteActions::AddHolder(
        {[&] { heard << u"will"_qs; }, [&] { heard << QStringLiteral("clear %1").arg(FavoriteNames().size()); },
         [&] { heard << QStringLiteral("reload %1").arg(FavoriteNames().join(u',')); }});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        heard.clear();
        Open(c.favorites);
        EXPECT_EQ(FavoriteNames(), c.loaded);
        EXPECT_EQ(heard, (QStringList{u"will"_qs, u"clear 0"_qs, u"reload "_qs + c.loaded.join(u',')}));
    }
    FavoriteActions::RemoveHolder(holder);
    // Their form for the save, read back the same.
    const QVariantList saved = FavoriteActions::GetPropertyList();
    ASSERT_EQ(saved.size(), 3);
    EXPECT_EQ(PlistDictionary(saved[0])->value(QStringLiteral("Name")), QVariant(u"Greet"_qs));
    const QVariantList actions = *PlistArray(PlistDictionary(saved[0])->value(QStringLiteral("Actions")));
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(PlistDictionary(actions[0])->value(QStringLiteral("Title")), QVariant(u"Hello"_qs));
    // Deleting a list no favourite holds changes nothing.
    EXPECT_FALSE(FavoriteActions::Delete(std::make_shared<HActionList>()));
    EXPECT_EQ(FavoriteNames().size(), 3);
}

TEST_F(FavoriteActionsTest, ThePickerDeletesTheChosenFavouriteOnly)
{
    Open(QVariantList{Favorite(u"Greet"_qs, {FavoriteComment(u"Hello"_qs)}), Favorite(u"Nothing"_qs, {}),
                      Favorite(u"Sign Off"_qs, {FavoriteComment(u"Bye"_qs), FavoriteComment(u"Later"_qs)})});
    QVPreferences::SetBoolean(QVPreferences::kAutoShowInsertActionByNameID, true);
    mPane->doAddActionAction(nullptr);
    AddSimpleByName* picker = nullptr;
    ASSERT_TRUE(RunMainLoopUntil(
        [&] {
            picker = qvr::windowControllerWithClass<AddSimpleByName>();
            return picker && picker->window()->isKeyWindow();
        },
        5));
    ASSERT_NE(dynamic_cast<AddActionByName*>(picker), nullptr);
    // The favourites that hold actions are entries, sharing their lists.
    std::vector<const NewAction*> favorites;
    for (const AddSimpleByNameEntry& entry : picker->allEntries())
        if (const auto* action = dynamic_cast<const NewAction*>(entry.get()); action && action->isFavoriteAction())
            favorites.push_back(action);
    ASSERT_EQ(favorites.size(), 2u);
    const auto stored = FavoriteActions::GetList();
    for (const NewAction* favorite : favorites)
        EXPECT_TRUE(favorite->actions() == stored[0].actions || favorite->actions() == stored[2].actions)
            << favorite->name().toStdString();

    // A catalogue entry keeps the help button; a favourite turns it into the delete button.
    // Typed as the user types; the search then runs at once (the window's own delayed work waits
    // on the test clock).
    const auto search = [&](const QString& text) {
        picker->searchField()->textEdit()->clear();
        QTest::keyClicks(picker->searchField()->textEdit(), text);
        picker->spotlightLikeSearch(picker->spotlightLikeSearchController(), text);
        EXPECT_FALSE(picker->matchingEntries().empty()) << text.toStdString();
    };
    search(u"Comment"_qs);
    ASSERT_FALSE(picker->matchingEntries().empty());
    EXPECT_FALSE(dynamic_cast<const NewAction*>(picker->matchingEntries().front().get())->isFavoriteAction());
    EXPECT_EQ(picker->help()->title(), u"Help"_qs);
    search(u"Sign Off"_qs);
    ASSERT_FALSE(picker->matchingEntries().empty());
    const auto* chosen = dynamic_cast<const NewAction*>(picker->matchingEntries().front().get());
    ASSERT_TRUE(chosen && chosen->isFavoriteAction());
    EXPECT_EQ(chosen->name(), u"Sign Off"_qs);
    EXPECT_EQ(picker->help()->title(), u"Delete Favorite Action"_qs);
    // The picture of its two actions: two rows, the first at the top, as wide as the picture's
    // place; showing it again takes the kept picture.
    auto* byName = static_cast<AddActionByName*>(picker);
    ASSERT_NE(byName->extraDisplayImageView(), nullptr);
    EXPECT_TRUE(byName->extraDisplayImageView()->isVisible());
    ASSERT_TRUE(byName->extraDisplayImageView()->image().has_value());
    const QSizeF size = byName->extraDisplayImageView()->image()->PointSize();
    EXPECT_EQ(size.height(), 2 * ActionViewListItemController::UndisclosedRowHeight());
    EXPECT_EQ(size.width(), byName->extraDisplayImageView()->bounds().width());
    EXPECT_EQ(byName->extraDisplayImageView()->bounds().size(),
              byName->detailView()->bounds().adjusted(0, 0, -20, -20).size());
    // Nothing of it lies under the help button.
    const QRect pictureRect(byName->extraDisplayImageView()->mapTo(picker->window(), QPoint(0, 0)),
                            byName->extraDisplayImageView()->size());
    const QRect helpRect(picker->help()->mapTo(picker->window(), QPoint(0, 0)), picker->help()->size());
    EXPECT_FALSE(pictureRect.intersects(helpRect));
    EXPECT_TRUE(byName->titleDisplay()->isHidden());
    const size_t pictures = AddActionByName::PictureCountForTesting();
    search(u"Greet"_qs);
    EXPECT_EQ(byName->extraDisplayImageView()->image()->PointSize().height(), ActionViewListItemController::UndisclosedRowHeight());
    search(u"Sign Off"_qs);
    EXPECT_EQ(AddActionByName::PictureCountForTesting(), pictures + 1) << "only the new entry's picture is made";

    QPointer<AddSimpleByName> closing(picker);
    QTest::mouseClick(picker->help()->button(), Qt::LeftButton);
    EXPECT_TRUE(RunMainLoopUntil([&] { return closing.isNull(); }, 5)) << "the picker closes";
    EXPECT_EQ(mSaved, QStringList{u"Delete Favorite Action"_qs});
    EXPECT_EQ(FavoriteNames(), (QStringList{u"Greet"_qs, u"Nothing"_qs}));
    // What the next save writes.
    QStringList saved;
    for (const QVariant& favorite : MMacroDomain::Get()->GetFavoriteActions())
        saved << PlistString(PlistDictionary(favorite)->value(QStringLiteral("Name"))).value_or(QString());
    EXPECT_EQ(saved, (QStringList{u"Greet"_qs, u"Nothing"_qs}));
    QVPreferences::Remove(QVPreferences::kAutoShowInsertActionByNameID);
}

TEST_F(FavoriteActionsTest, TemporaryIdsAreOneUntilNumberedAndNeverHandedOutTwice)
{
    Open(QVariantList{Favorite(u"A"_qs, {FavoriteComment(u"a"_qs)}), Favorite(u"B"_qs, {FavoriteComment(u"b"_qs)}),
                      Favorite(u"C"_qs, {FavoriteComment(u"c"_qs)})});
    for (const char* name : {"D", "E"})
    {
        auto actions = std::make_shared<HActionList>();
        actions->LoadActionsFromPropertyList(QVariantList{FavoriteComment(QString::fromLatin1(name))});
        FavoriteActions::Add(QString::fromLatin1(name), actions, false);
    }
    const auto ids = [] {
        std::vector<uint64_t> result;
        for (const FavoriteActions::Entry& entry : FavoriteActions::GetList())
            result.push_back(entry.temporaryID);
        return result;
    };
    EXPECT_EQ(ids(), (std::vector<uint64_t>(5, 1)));
    // The counter belongs to the run, not to a test: read where it stands.
    FavoriteActions::ResetTemporaryIDs();
    const uint64_t first = ids().front();
    EXPECT_GE(first, 2u);
    EXPECT_EQ(ids(), (std::vector<uint64_t>{first, first + 1, first + 2, first + 3, first + 4}));
    FavoriteActions::ResetTemporaryIDs();
    EXPECT_EQ(ids(), (std::vector<uint64_t>{first + 5, first + 6, first + 7, first + 8, first + 9}));
    EXPECT_EQ(FavoriteActions::TemporaryID(FavoriteActions::GetList()[1].actions), first + 6);
    // An id nobody holds (an old numbering's) leaves the list as it was; a held one deletes.
    EXPECT_FALSE(FavoriteActions::Delete(first));
    EXPECT_EQ(FavoriteNames().size(), 5);
    EXPECT_TRUE(FavoriteActions::Delete(first + 6));
    EXPECT_EQ(FavoriteNames(), (QStringList{u"A"_qs, u"C"_qs, u"D"_qs, u"E"_qs}));
    EXPECT_EQ(FavoriteActions::TemporaryID(std::make_shared<HActionList>()), 0u);
}

// The sheet Add to Favorites shows: Replace is on only while the typed name names exactly one
// favourite, without regard to case; Replace keeps the entry's place, name and id; a blank name
// stores the first action's description.
TEST_F(FavoriteActionsTest, TheSheetAddsOrReplacesByName)
{
    Open(QVariantList{Favorite(u"Tidy"_qs, {FavoriteComment(u"one"_qs)}), Favorite(u"tidy"_qs, {FavoriteComment(u"two"_qs)}),
                      Favorite(u"Sign Off"_qs, {FavoriteComment(u"three"_qs)})});
    mPane->setMacro(MMacroSerializedObject::FindMacroByUID(u"7E3F0000-0000-4000-8000-000000000101"_qs));
    ActionViewListController* list = mPane->rootActionViewListController();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rows().size(), 1u);
    FavoriteActions::ResetTemporaryIDs();
    const uint64_t signOffID = FavoriteActions::GetList()[2].temporaryID;
    const auto sheet = [&]() -> FavoriteAddSheet* {
        mSaved.clear();
        list->addToFavorites({list->controllerAtIndex(0)});
        FavoriteAddSheet* shown = nullptr;
        EXPECT_TRUE(RunMainLoopUntil([&] {
            shown = qvr::windowControllerWithClass<FavoriteAddSheet>();
            return shown && shown->sheet() && shown->sheet()->isVisible();
        }));
        return shown;
    };
    struct Case
    {
        const char* name;
        QString typed;
        bool replaceEnabled;
        bool pressReplace;
        QStringList names;
        QString undo;
    } cases[] = {
        {"two differ only in case", u"TIDY"_qs, false, false, {u"Tidy"_qs, u"tidy"_qs, u"Sign Off"_qs, u"TIDY"_qs},
         u"Add Favorite Action"_qs},
        {"one in other case", u"SIGN OFF"_qs, true, true, {u"Tidy"_qs, u"tidy"_qs, u"Sign Off"_qs, u"TIDY"_qs},
         u"Replace Favorite Action"_qs},
        {"only spaces", u"   "_qs, false, false,
         {u"Tidy"_qs, u"tidy"_qs, u"Sign Off"_qs, u"TIDY"_qs, u"Comment: First"_qs}, u"Add Favorite Action"_qs},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FavoriteAddSheet* shown = sheet();
        ASSERT_NE(shown, nullptr);
        // The field starts with the first action's description, selected.
        EXPECT_EQ(shown->nameField()->stringValue(), u"Comment: First"_qs);
        shown->nameField()->lineEdit()->selectAll();
        QTest::keyClicks(shown->nameField()->lineEdit(), c.typed);
        EXPECT_EQ(shown->replaceButton()->isEnabled(), c.replaceEnabled);
        if (c.typed.trimmed().isEmpty())
        {
            // Tabs count as blank too (typed, a tab would move the focus on).
            shown->nameField()->setStringValue(u"\t \t"_qs);
            EXPECT_EQ(shown->name(), u"Comment: First"_qs);
        }
        QPointer<FavoriteAddSheet> closing(shown);
        QTest::mouseClick((c.pressReplace ? shown->replaceButton() : shown->addButton())->button(), Qt::LeftButton);
        EXPECT_TRUE(RunMainLoopUntil([&] { return !closing || !closing->sheet() || !closing->sheet()->isVisible(); }));
        EXPECT_EQ(FavoriteNames(), c.names);
        EXPECT_EQ(mSaved, QStringList{c.undo});
    }
    // The replaced entry kept its id and now holds the new copy, with a UID of its own.
    const auto entries = FavoriteActions::GetList();
    EXPECT_EQ(entries[2].temporaryID, signOffID);
    ASSERT_EQ(entries[2].actions->Count(), 1);
    EXPECT_EQ(entries[2].actions->GetAction(0)->GetActionDescriptionString(), u"Comment: First"_qs);
    EXPECT_NE(entries[2].actions->GetAction(0)->GetActionUID(), list->controllerAtIndex(0)->safeMacroAction()->GetActionUID());
    // The sheet's layout passes the lint.
    QFile layout(u":/Editor/Layouts/FavoriteAddSheet.json"_qs);
    ASSERT_TRUE(layout.open(QIODevice::ReadOnly));
    EXPECT_EQ(QVLayoutLoader::Lint(u"FavoriteAddSheet"_qs, layout.readAll()).join('\n').toStdString(), "");
    // The next save writes them all; an empty list shows no sheet.
    EXPECT_EQ(MMacroDomain::Get()->GetFavoriteActions().size(), 5);
    EXPECT_EQ(FavoriteAddSheet::addFavoriteSwallowActions(std::make_shared<HActionList>(), mWindow->window()), nullptr);
}

} // namespace FavoriteActionsTests
