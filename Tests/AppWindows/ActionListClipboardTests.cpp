// Moving actions between an action list, the clipboard and other lists: the copied item (titles
// as text, the array in list order), pastes of what any program may have put on the clipboard
// (action XML text, HTML, a broken element, far too much), the paste places, duplicates, the
// keyboard move, drags within the list (move, Alt copies, a container refused inside itself, a
// row moved into a container), drops of macros and groups with each modifier set and of files
// and other addresses, wrapping rows in a Group and taking them out again, and trying rows.
// Every edit reports one change under its undo title.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "Actions/Framework/ActionPlists.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "MacroEditWindowTest.h"
#include "MacrosWindow/ActionList/ActionViewListController.h"
#include "MacrosWindow/MacrosWindowCommands.h"
#include "Platform/MemoryPasteboard.h"
#include "TestSupport.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Views/QVDragSession.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace ActionListClipboardTests
{
QString ClipUID(int n)
{
    return QStringLiteral("7E4F0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

QVariantMap Comment(qint64 uid)
{
    return {{QStringLiteral("MacroActionType"), QStringLiteral("Comment")},
            {QStringLiteral("Title"), QStringLiteral("C%1").arg(uid)},
            {QStringLiteral("Text"), QStringLiteral("text")},
            {QStringLiteral("ActionUID"), uid}};
}

QVariantMap Group(qint64 uid, const QVariantList& actions)
{
    return {{QStringLiteral("MacroActionType"), QStringLiteral("Group")},
            {QStringLiteral("ActionUID"), uid},
            {QStringLiteral("ActionListDisclosed"), true},
            {QStringLiteral("Actions"), actions}};
}

QVariantMap Macro(int n, const QString& name, const QVariantList& actions, bool subroutine = false)
{
    QVariantList triggers;
    if (subroutine)
        triggers.append(QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("Subroutine")}});
    return {{QStringLiteral("UID"), ClipUID(n)},
            {QStringLiteral("Name"), name},
            {QStringLiteral("Triggers"), triggers},
            {QStringLiteral("Actions"), actions}};
}

QByteArray Binary(const QVariant& value)
{
    return PlistToData(value).value();
}

constexpr uint64_t kOwnDragOperations =
    kQVDragOperationCopy | kQVDragOperationLink | kQVDragOperationGeneric | kQVDragOperationMove;

class ActionListClipboardTest : public MacroEditWindowTest
{
public:
    void SetUp() override
    {
        // List: C1 C2 C3 [Group 10: C11 C12] C4; two macros to drop, the second a subroutine.
        OpenOver(QVariantList{
            QVariantMap{{QStringLiteral("UID"), ClipUID(1)},
                        {QStringLiteral("Name"), QStringLiteral("Work")},
                        {QStringLiteral("Macros"),
                         QVariantList{Macro(101, u"List"_qs,
                                            {Comment(1), Comment(2), Comment(3), Group(10, {Comment(11), Comment(12)}),
                                             Comment(4)}),
                                      Macro(102, u"Helper"_qs, {Comment(21), Comment(22)}),
                                      Macro(103, u"Routine"_qs, {Comment(31)}, true)}}},
            QVariantMap{{QStringLiteral("UID"), ClipUID(2)},
                        {QStringLiteral("Name"), QStringLiteral("Other")},
                        {QStringLiteral("Macros"), QVariantList()}}});
        mPasteboard = std::make_shared<Platform::MemoryPasteboard>();
        Platform::XPasteboard::Install(mPasteboard);
        mPane->setMacro(MMacroSerializedObject::FindMacroByUID(ClipUID(101)));
        mList = mPane->rootActionViewListController();
        ASSERT_NE(mList, nullptr);
        // The group shows its rows.
        if (ActionViewListItemController* group = Row(10))
            mList->setControllers({group}, true);
        ASSERT_EQ(Shown(), (std::vector<int64_t>{1, 2, 3, 10, 11, 12, 4}));
        mSaved.clear();
    }
    void TearDown() override
    {
        QVDragSession::SetRunner(nullptr);
        Platform::XPasteboard::Install(nullptr);
        MacroEditWindowTest::TearDown();
    }

    ViewList* View() const { return mList->actionsViewList(); }
    ActionViewListItemController* Row(int64_t uid) const
    {
        for (const auto& row : mList->rows())
            if (const HBaseAction* action = row->safeMacroAction(); action && action->GetActionUID() == uid)
                return row.get();
        return nullptr;
    }
    std::vector<ActionViewListItemController*> Rows(const std::vector<int64_t>& uids) const
    {
        std::vector<ActionViewListItemController*> rows;
        for (const int64_t uid : uids)
            rows.push_back(Row(uid));
        return rows;
    }
    void Select(const std::vector<int64_t>& uids)
    {
        QList<ViewListItem*> views;
        for (const int64_t uid : uids)
            views.append(Row(uid)->view());
        View()->setSelectedViews(views);
    }
    static std::vector<int64_t> UIDs(const HActionList& list)
    {
        std::vector<int64_t> uids;
        for (const auto& action : list)
            uids.push_back(action->GetActionUID());
        return uids;
    }
    std::vector<int64_t> Order() const { return UIDs(*mList->actions()); }
    // The actions of the top-level container of `uid`.
    std::vector<int64_t> Inside(int64_t uid) const
    {
        const HBaseAction* action = HBaseAction::GetActionForActionUID(uid);
        std::vector<int64_t> uids;
        if (action)
            action->DoForEverySubAction([&](HBaseAction& sub) { uids.push_back(sub.GetActionUID()); });
        return uids;
    }
    std::vector<int64_t> Shown() const
    {
        std::vector<int64_t> uids;
        for (ViewListItem* view : View()->visibleSubviews())
            if (const ActionViewListItemController* row = mList->controllerForView(view))
                uids.push_back(row->safeMacroAction()->GetActionUID());
        return uids;
    }
    int64_t ShownIndex(int64_t uid) const
    {
        const std::vector<int64_t> shown = Shown();
        return int64_t(std::find(shown.begin(), shown.end(), uid) - shown.begin());
    }
    // Top-level action types from index `from` on.
    std::vector<HActionType> TypesFrom(size_t from) const
    {
        std::vector<HActionType> types;
        for (size_t i = from; i < size_t(mList->actions()->Count()); ++i)
            types.push_back(mList->actions()->GetAction(qsizetype(i))->GetActionType());
        return types;
    }
    // Drags `uids` out of the list and drops them at shown row `index` with `modifiers` held,
    // as a drag session would while the drag runs; the operation the drop answered.
    uint64_t Drag(const std::vector<int64_t>& uids, int64_t index, uint64_t modifiers, bool* dropped = nullptr)
    {
        uint64_t answered = kQVDragOperationNone;
        uint64_t allowed = 0;
        QVDragSession::SetRunner([&](QWidget* source, const QVDraggingItem& item, const QVMouseEvent&, uint64_t mask) {
            allowed = mask;
            QMimeData data;
            for (const Platform::PasteboardEntry& entry : item.contents)
                data.setData(entry.mimeType, entry.data);
            QVDraggingInfo info;
            info.data = &data;
            info.sourceOperationMask = kOwnDragOperations;
            info.source = source;
            answered = mList->actionDraggingOperation(info, index, modifiers);
            const bool done = mList->performDragOperation(info, index, modifiers);
            if (dropped)
                *dropped = done;
            return done ? answered : uint64_t(kQVDragOperationNone);
        });
        QList<ViewListItem*> carried;
        for (const int64_t uid : uids)
            carried.append(Row(uid)->view());
        const QVMouseEvent press(QVEventType::LeftMouseDown, QPointF(10, 10), 1, 0, 0);
        EXPECT_TRUE(View()->viewListItemMouseDragged(carried.front(), carried, press));
        EXPECT_EQ(allowed, ActionViewListController::kActionSourceOperations);
        QVDragSession::SetRunner(nullptr);
        return answered;
    }
    // A drop from outside the list (macro or group rows, another program's files).
    bool Drop(const QString& type, const QByteArray& bytes, int64_t index, uint64_t modifiers, uint64_t mask,
              uint64_t* operation = nullptr)
    {
        QMimeData data;
        data.setData(type, bytes);
        QVDraggingInfo info;
        info.data = &data;
        info.sourceOperationMask = mask;
        if (operation)
            *operation = mList->actionDraggingOperation(info, index, modifiers);
        return mList->performDragOperation(info, index, modifiers);
    }

    ActionViewListController* mList = nullptr;
    std::shared_ptr<Platform::MemoryPasteboard> mPasteboard;
};

TEST_F(ActionListClipboardTest, CopyingRowsWritesTheirTitlesAndTheirArrayInListOrder)
{
    Select({3, 1, 2});
    // Ctrl+C in the focused list, as the user copies.
    mWindow->window()->makeFirstResponder(View());
    QTest::keyClick(View(), Qt::Key_C, Qt::ControlModifier);
    const QVResult<QByteArray> text = mPasteboard->Read(Platform::Utf8TextMimeType());
    ASSERT_TRUE(text);
    QString expected;
    for (const int64_t uid : {1, 2, 3})
        expected += Row(uid)->safeMacroAction()->GetActionDescriptionString() + u"\n"_qs;
    EXPECT_EQ(QString::fromUtf8(*text), expected);
    const QVResult<QByteArray> bytes = mPasteboard->Read(ActionPlists::ActionArrayType());
    ASSERT_TRUE(bytes);
    const std::optional<QVariantList> array = PlistArray(PlistFromData(*bytes).value());
    ASSERT_TRUE(array && array->size() == 3);
    for (int i = 0; i < 3; ++i)
    {
        const QVariantMap action = *PlistDictionary(array->at(i));
        EXPECT_EQ(PlistInteger(action.value(QStringLiteral("ActionUID"))), i + 1);
        EXPECT_EQ(PlistString(action.value(QStringLiteral("MacroActionType"))), u"Comment"_qs);
    }
    // A container takes its rows with it: a nested row selected beside it is not copied twice.
    Select({10, 11});
    View()->copy(nullptr);
    const std::optional<QVariantList> group =
        PlistArray(PlistFromData(mPasteboard->Read(ActionPlists::ActionArrayType()).value()).value());
    ASSERT_TRUE(group);
    EXPECT_EQ(group->size(), 1);
    EXPECT_TRUE(mSaved.isEmpty());
}

TEST_F(ActionListClipboardTest, APasteTakesOnlyActionsAndGivesThemUIDsOfTheirOwn)
{
    const QByteArray oneXML = PlistToData(Comment(2), PlistFormat::XML).value();
    QVariantList mixed{Comment(3), QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("NoSuchAction")}},
                       u"not an action"_qs, Comment(4)};
    struct Case
    {
        const char* name;
        QString type;
        QByteArray bytes;
        bool offered;
        size_t inserted;
    } cases[] = {
        {"action XML as text", Platform::Utf8TextMimeType(), oneXML, true, 1},
        {"HTML text", Platform::Utf8TextMimeType(), "<html><body><dict>x</dict></body></html>", false, 0},
        {"XML of something else", Platform::Utf8TextMimeType(), PlistToData(QVariantMap{{u"a"_qs, 1}}, PlistFormat::XML).value(),
         false, 0},
        {"an array with broken elements", ActionPlists::ActionArrayType(), Binary(mixed), true, 2},
        {"20 MiB under the action type", ActionPlists::ActionArrayType(), QByteArray(20 * 1024 * 1024, 'x'), true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(mPasteboard->Write({{c.type, c.bytes}}));
        EXPECT_EQ(ActionViewListController::canPasteActions(), c.offered);
        EXPECT_EQ(View()->canPasteSelection(), c.offered);
        Select({1});
        const size_t before = Order().size();
        mSaved.clear();
        View()->paste(nullptr);
        const std::vector<int64_t> order = Order();
        ASSERT_EQ(order.size(), before + c.inserted);
        EXPECT_EQ(mSaved, c.inserted ? QStringList{u"Paste Actions"_qs} : QStringList{});
        // After the selected first row, each with a UID nobody else holds.
        for (size_t i = 1; i <= c.inserted; ++i)
        {
            EXPECT_NE(order[i], 2);
            EXPECT_NE(order[i], 3);
            EXPECT_NE(order[i], 4);
            EXPECT_EQ(HBaseAction::ActionUIDHolderCount(order[i]), 1u);
        }
    }
}

// A paste in one of the window's text fields is offered to the window first: copied actions go
// into the action list worked in, after its selection.
TEST_F(ActionListClipboardTest, APasteInAWindowFieldPastesCopiedActionsIntoTheList)
{
    EXPECT_FALSE(mWindow->tryPasteForView(nullptr)) << "nothing on the clipboard";
    ASSERT_TRUE(mPasteboard->Write({{ActionPlists::ActionArrayType(), Binary(QVariantList{Comment(7), Comment(8)})}}));
    Select({2});
    mWindow->window()->makeFirstResponder(View());
    EXPECT_TRUE(mWindow->tryPasteForView(nullptr));
    const std::vector<int64_t> order = Order();
    ASSERT_EQ(order.size(), 7u);
    EXPECT_EQ(order[1], 2);
    EXPECT_EQ(order[4], 3);
    EXPECT_EQ(mSaved, QStringList{u"Paste Actions"_qs});
}

TEST_F(ActionListClipboardTest, PasteBeforeAfterAndInPlaceOfRowsAndDuplicates)
{
    ASSERT_TRUE(mPasteboard->Write({{ActionPlists::ActionArrayType(), Binary(QVariantList{Comment(7)})}}));
    mList->pasteWhere(0, Rows({2}));
    EXPECT_EQ(Order().size(), 6u);
    EXPECT_EQ(Order()[0], 1);
    EXPECT_EQ(Order()[2], 2);
    // After a nested row: into its container, right after it.
    mList->pasteWhere(1, Rows({11}));
    ASSERT_EQ(Inside(10).size(), 3u);
    EXPECT_EQ(Inside(10)[0], 11);
    EXPECT_EQ(Inside(10)[2], 12);
    const int64_t pastedInGroup = Inside(10)[1];
    mList->pasteWhere(2, Rows({3}));
    const std::vector<int64_t> replaced = Order();
    EXPECT_EQ(std::count(replaced.begin(), replaced.end(), 3), 0);
    EXPECT_EQ(replaced.size(), 6u);
    EXPECT_EQ(mSaved, (QStringList(3, u"Paste Actions"_qs)));

    // Duplicating the last rows appends the copies; a nested row's copy stays beside it.
    mSaved.clear();
    const std::vector<int64_t> before = Order();
    Select({10, 4});
    QTest::keyClick(View(), Qt::Key_D, Qt::ControlModifier);
    const std::vector<int64_t> after = Order();
    ASSERT_EQ(after.size(), before.size() + 2);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
    EXPECT_EQ(HBaseAction::GetActionForActionUID(after[after.size() - 2])->GetActionType(), HActionType::Group);
    EXPECT_EQ(Inside(after[after.size() - 2]).size(), 3u);
    mList->duplicateControllers(Rows({pastedInGroup}));
    EXPECT_EQ(Inside(10).size(), 4u);
    EXPECT_EQ(Inside(10)[1], pastedInGroup);
    EXPECT_EQ(Inside(10)[3], 12);
    EXPECT_EQ(mSaved, (QStringList(2, u"Duplicate Actions"_qs)));
}

TEST_F(ActionListClipboardTest, TheKeyboardMoveTakesTheSelectionBeforeARow)
{
    Select({1, 2});
    mList->moveSelection(Row(4)->view());
    EXPECT_EQ(Order(), (std::vector<int64_t>{3, 10, 1, 2, 4}));
    mList->moveSelection(nullptr);
    EXPECT_EQ(Order(), (std::vector<int64_t>{3, 10, 4, 1, 2}));
    // A container never moves into itself.
    Select({10});
    mList->moveSelection(Row(12)->view());
    EXPECT_EQ(Order(), (std::vector<int64_t>{3, 10, 4, 1, 2}));
    EXPECT_EQ(mSaved, (QStringList(2, u"Move Actions"_qs)));
    EXPECT_EQ(Shown(), (std::vector<int64_t>{3, 10, 11, 12, 4, 1, 2}));
}

TEST_F(ActionListClipboardTest, DragsMoveCopyAndRefuseAContainerInsideItself)
{
    // A plain drag moves; the moved rows stay selected.
    EXPECT_EQ(Drag({1}, ShownIndex(4), 0), kQVDragOperationMove);
    EXPECT_EQ(Order(), (std::vector<int64_t>{2, 3, 10, 1, 4}));
    EXPECT_EQ(mSaved, QStringList{u"Drag"_qs});
    // Alt copies.
    mSaved.clear();
    EXPECT_EQ(Drag({2}, ShownIndex(4), kCocoaOption), kQVDragOperationCopy);
    EXPECT_EQ(Order().size(), 6u);
    EXPECT_EQ(Order()[0], 2);
    EXPECT_EQ(mSaved, QStringList{u"Drag Copy"_qs});
    // The container before one of its own rows: refused, nothing changes.
    mSaved.clear();
    bool dropped = true;
    EXPECT_EQ(Drag({10}, ShownIndex(12), 0, &dropped), kQVDragOperationNone);
    EXPECT_FALSE(dropped);
    EXPECT_TRUE(mSaved.isEmpty());
    // A row into the container's list, and the container, its rows with it, to the top.
    EXPECT_EQ(Drag({3}, ShownIndex(12), 0), kQVDragOperationMove);
    EXPECT_EQ(Inside(10), (std::vector<int64_t>{11, 3, 12}));
    EXPECT_EQ(Drag({10}, 0, 0), kQVDragOperationMove);
    EXPECT_EQ(Order()[0], 10);
    EXPECT_EQ(Inside(10), (std::vector<int64_t>{11, 3, 12}));
    EXPECT_EQ(mSaved, (QStringList(2, u"Drag"_qs)));
}

TEST_F(ActionListClipboardTest, DroppedMacrosAndGroupsMakeTheActionsTheirModifiersAskFor)
{
    namespace Board = MacrosWindowCommands::MacrosPasteboard;
    const QByteArray macros = Binary(QVariantList{ClipUID(102), ClipUID(103), ClipUID(999)});
    const QByteArray groups = Binary(QVariantList{ClipUID(2)});
    using T = HActionType;
    struct Case
    {
        const char* name;
        QString type;
        uint64_t modifiers;
        std::vector<HActionType> made;
    } cases[] = {
        // A UID that names no macro is skipped, except where nothing is checked.
        {"macros, no modifier", Board::kMacroUIDsType, 0, {T::ExecuteMacro, T::ExecuteSubroutine}},
        {"macros, Alt+Ctrl", Board::kMacroUIDsType, kCocoaOption | kCocoaCommand, {T::ExecuteMacro, T::ExecuteSubroutine}},
        {"macros, Alt: their actions", Board::kMacroUIDsType, kCocoaOption, {T::Comment, T::Comment, T::Comment}},
        {"macros, Ctrl+Shift", Board::kMacroUIDsType, kCocoaCommand | kCocoaShift,
         {T::SetMacroEnable, T::SetMacroEnable, T::SetMacroEnable}},
        {"macros, Shift+Alt", Board::kMacroUIDsType, kCocoaShift | kCocoaOption, {T::MarkMacro, T::MarkMacro}},
        {"macros, Shift alone", Board::kMacroUIDsType, kCocoaShift, {}},
        {"group, no modifier", Board::kMacroGroupUIDsType, 0, {T::MacroGroupToggle}},
        {"group, Ctrl+Shift", Board::kMacroGroupUIDsType, kCocoaCommand | kCocoaShift, {T::SetMacroEnable}},
        {"group, Alt", Board::kMacroGroupUIDsType, kCocoaOption, {}},
        {"group, Shift+Alt", Board::kMacroGroupUIDsType, kCocoaShift | kCocoaOption, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mSaved.clear();
        const size_t before = Order().size();
        uint64_t operation = 0;
        const bool dropped = Drop(c.type, c.type == Board::kMacroUIDsType ? macros : groups, ShownIndex(4), c.modifiers,
                                  kOwnDragOperations, &operation);
        EXPECT_EQ(dropped, !c.made.empty());
        EXPECT_EQ(operation != kQVDragOperationNone, !c.made.empty());
        // Before the last row, in order.
        const std::vector<HActionType> types = TypesFrom(before - 1);
        EXPECT_EQ(std::vector<HActionType>(types.begin(), types.end() - 1), c.made);
        EXPECT_EQ(mSaved, c.made.empty() ? QStringList{} : QStringList{u"Drag Macros"_qs});
    }
    // The copies of a macro's actions are copies, with UIDs of their own.
    EXPECT_EQ(HBaseAction::ActionUIDHolderCount(21), 1u);
}

TEST_F(ActionListClipboardTest, DroppedFilesAndAddressesBecomeActionsOtherSchemesNothing)
{
    const QString path = QDir::temp().filePath(u"Two.qvactions"_qs);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(PlistToData(QVariantList{Comment(1), Comment(2)}, PlistFormat::XML).value());
    file.close();
    struct Case
    {
        const char* name;
        QByteArray uris;
        uint64_t mask;
        std::vector<HActionType> made;
    } cases[] = {
        {"an actions file", QUrl::fromLocalFile(path).toEncoded() + "\r\n", kQVDragOperationGeneric | kQVDragOperationCopy,
         {HActionType::Comment, HActionType::Comment}},
        {"a web address", "https://example.com/page\r\n", kQVDragOperationGeneric, {HActionType::OpenURL}},
        {"another scheme", "ftp://example.com/file\r\n", kQVDragOperationGeneric, {}},
        {"no generic offered", "https://example.com/page\r\n", kQVDragOperationCopy, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mSaved.clear();
        const size_t before = Order().size();
        EXPECT_EQ(Drop(u"text/uri-list"_qs, c.uris, 0, 0, c.mask), !c.made.empty());
        const std::vector<HActionType> types = TypesFrom(0);
        EXPECT_EQ(std::vector<HActionType>(types.begin(), types.begin() + qsizetype(Order().size() - before)), c.made);
        EXPECT_EQ(mSaved, c.made.empty() ? QStringList{} : QStringList{u"Drag"_qs});
    }
}

TEST_F(ActionListClipboardTest, EngroupWrapsRowsAndDegroupOfTheLastRowsRemovesTheContainer)
{
    mList->engroupControllers(Rows({2, 3}), HBaseAction::EngroupSelection::Group);
    ASSERT_EQ(Order().size(), 4u);
    const int64_t made = Order()[1];
    EXPECT_EQ(HBaseAction::GetActionForActionUID(made)->GetActionType(), HActionType::Group);
    EXPECT_EQ(Inside(made), (std::vector<int64_t>{2, 3}));
    EXPECT_EQ(Order(), (std::vector<int64_t>{1, made, 10, 4}));
    EXPECT_EQ(mSaved, QStringList{u"Engroup Actions"_qs});

    // Some of a container's rows: after the container; the last of them: in its place.
    mSaved.clear();
    mList->degroupControllers(Rows({11}));
    EXPECT_EQ(Order(), (std::vector<int64_t>{1, made, 10, 11, 4}));
    EXPECT_EQ(Inside(10), (std::vector<int64_t>{12}));
    mList->degroupControllers(Rows({12}));
    EXPECT_EQ(Order(), (std::vector<int64_t>{1, made, 12, 11, 4}));
    EXPECT_EQ(HBaseAction::GetActionForActionUID(10), nullptr);
    EXPECT_EQ(mSaved, (QStringList(2, u"Degroup Actions"_qs)));
    // A row of the macro's own list has no container to leave.
    mSaved.clear();
    mList->degroupControllers(Rows({1}));
    EXPECT_EQ(Order(), (std::vector<int64_t>{1, made, 12, 11, 4}));
    EXPECT_TRUE(mSaved.isEmpty());
}

TEST_F(ActionListClipboardTest, TryingSendsCopiesOfTheSelectedRowsOrOfAll)
{
    QV_REQUIRE_PRIVATE_BUS();
    std::vector<QVariantMap> posted;
    XNotificationCenter::AddCocoaObserver(
        this, [&](const XNotification& n) { posted.push_back(n.userInfo.value_or(QVariantMap())); },
        QStringLiteral("QV_DoExecuteActions"));
    Select({2, 10});
    mList->tryActions();
    View()->setSelectedViews({});
    mList->tryActions();
    ASSERT_TRUE(TestSupport::DrainBus());
    XNotificationCenter::RemoveEveryCocoaObserver(this);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].value(QStringLiteral("Trying")), QVariant(true));
    EXPECT_EQ(PlistArray(posted[0].value(QStringLiteral("Actions")))->size(), 2);
    EXPECT_EQ(PlistArray(posted[1].value(QStringLiteral("Actions")))->size(), 5);
    EXPECT_EQ(Order(), (std::vector<int64_t>{1, 2, 3, 10, 4}));
}
} // namespace ActionListClipboardTests
