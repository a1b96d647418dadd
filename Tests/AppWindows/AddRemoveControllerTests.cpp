// The lists that grow and shrink row by row: which rows an update reuses, makes, fades out and
// drops, the add state each add mode leaves, the rows' places and the container's height; the
// three shapes of a row; the add buttons that add at once or open their menu as the mouse goes
// down; the remove button that drops its own row; the row layout.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include <QAbstractButton>
#include <QFile>
#include <QTest>

#include "HIFramework/FlippedView.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVWindow.h"
#include "EditorFields/Rows/AddRemoveController.h"
#include "TestSupport.h"
#include "UITestSupport.h"

using TestSupport::RunMainLoopUntil;

namespace
{
constexpr double kAddRemoveOriginalHeight = 10;
constexpr double kAddRemoveRowHeight = 28; // the row layout's height

// Records the Show and Hide events of the row views, so an update that fades nothing is seen.
class AddRemoveVisibilityLog : public QObject
{
public:
    std::set<const QObject*> changed;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            changed.insert(watched);
        return false;
    }
};

// An owner whose items are texts. A text starting with "+" gets a row that can add, so the
// add mode that keeps the owner's state shows.
class AddRemoveTestOwner : public AddRemoveProtocol, public AddRemoveEntryProtocol
{
public:
    QStringList items;
    std::unique_ptr<AddRemoveController> list;
    std::map<const AddRemoveEntryController*, QString> shown;
    std::vector<int64_t> created;
    int setInfoCalls = 0;
    std::vector<const AddRemoveEntryController*> removed;
    std::vector<bool> removedWhileHidden;
    AddRemoveVisibilityLog visibility;
    bool needAdd = true;
    int addMode = AddRemoveController::LastRowAdds;
    // Menus for the add buttons.
    bool popsUp = false;
    QVPopUpButton* cell = nullptr;
    QStringList log;

    void Update() { list->setEntryListNeedAdd(needAdd, addMode, true); }

    int64_t addRemoveControllerCountEntries(AddRemoveController*) override { return items.size(); }
    std::unique_ptr<AddRemoveEntryController>
    addRemoveControllerEntryControllerForIndex(AddRemoveController*, int64_t index, QPointer<QObject>*) override
    {
        created.push_back(index);
        auto row = AddRemoveEntryController::create(this);
        if (!row)
            return nullptr;
        row->view()->installEventFilter(&visibility);
        if (index == kNotFound)
            row->setCanAdd(true);
        else
        {
            shown[row.get()] = items[index];
            row->setCanRemove(true);
            row->setHasInfo(true);
            row->setCanAdd(items[index].startsWith(u'+'));
        }
        return row;
    }
    bool addRemoveControllerIsDifferentToIndex(AddRemoveController*, AddRemoveEntryController* entry,
                                               int64_t index) override
    {
        return !entry->hasInfo() || shown[entry] != items[index];
    }
    void addRemoveControllerSetInfoToIndex(AddRemoveController*, AddRemoveEntryController*, int64_t) override
    {
        ++setInfoCalls;
    }

    void addRemoveEntryReplaceWith(AddRemoveEntryController* entry,
                                   const QVector<AddRemoveEntryController*>& replacements) override
    {
        log << QStringLiteral("replace %1 with %2").arg(list->indexOfEntry(entry)).arg(replacements.size());
        if (replacements.isEmpty())
            items.removeAt(list->indexOfEntry(entry));
        Update();
    }
    bool addRemoveEntryAddButtonPopupsUp(AddRemoveEntryController*) override { return popsUp; }
    QVPopUpButton* addRemoveEntryAddPopupButtonCell(AddRemoveEntryController*) override { return cell; }
    void addRemoveEntryAddButtonWillPopup(AddRemoveEntryController*, QVButton* button) override
    {
        log << (button ? QStringLiteral("will pop up") : QStringLiteral("will pop up without button"));
    }
    void addRemoveEntryAddButtonFinishedPopup(AddRemoveEntryController*, QVButton*) override
    {
        log << QStringLiteral("finished");
    }
    void addRemoveEntryDidAdd(AddRemoveEntryController* entry) override
    {
        log << QStringLiteral("add at %1").arg(list->indexOfEntry(entry));
    }
    QString addRemoveEntryNibName(AddRemoveEntryController*) override { return QStringLiteral("AddRemoveEntry"); }
    void addRemoveEntryWasRemoved(AddRemoveEntryController* entry) override
    {
        removed.push_back(entry);
        removedWhileHidden.push_back(entry->view() && entry->view()->isHidden());
        shown.erase(entry);
    }

    void ForgetHistory()
    {
        created.clear();
        setInfoCalls = 0;
        removed.clear();
        removedWhileHidden.clear();
        visibility.changed.clear();
    }
};

class AddRemoveControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVLayoutLoader::InstallToolkitClasses();
        mWindow = std::make_unique<QVWindow>(QRectF(100, 100, 420, 300));
        mContainer = new FlippedView(QRectF(10, 10, 400, kAddRemoveOriginalHeight));
        mWindow->contentView()->addSubview(mContainer);
        ASSERT_TRUE(TestSupport::ActivateForTest(mWindow.get()));
        mOwner.list = std::make_unique<AddRemoveController>(mContainer, &mOwner);
    }
    void TearDown() override
    {
        mOwner.list.reset();
        mWindow.reset();
    }

    // The names of the row's buttons that show.
    static QStringList ShownButtons(const AddRemoveEntryController* row)
    {
        QStringList names;
        if (!row->removeButton()->isHidden())
            names << QStringLiteral("remove");
        if (!row->addButton()->isHidden())
            names << QStringLiteral("add");
        if (!row->addAloneButton()->isHidden())
            names << QStringLiteral("add alone");
        return names;
    }

    std::unique_ptr<QVWindow> mWindow;
    FlippedView* mContainer = nullptr;
    AddRemoveTestOwner mOwner;
};

struct AddRemoveUpdateCase
{
    const char* name;
    QStringList before; // shown by a first update
    bool needAdd;
    QStringList after;
    int addMode;
    std::vector<int64_t> created;   // by the second update, in order
    std::vector<int> reusedOld;     // per new row: the old position it was, or -1 for a new row
    int droppedOld;                 // old rows dropped, each faded out first
    std::vector<bool> canAdd;       // per new row
    std::vector<QStringList> buttons;
};

TEST_F(AddRemoveControllerTest, AnUpdateReusesMakesAndDropsRows)
{
    const int nf = int(AddRemoveProtocol::kNotFound);
    const QStringList none;
    const AddRemoveUpdateCase cases[] = {
        {"no items, need-add: one add-only row", {u"A"_qs}, true, none, AddRemoveController::LastRowAdds,
         {nf}, {-1}, 1, {true}, {{u"add alone"_qs}}},
        {"no items, no need-add: none", {u"A"_qs}, false, none, AddRemoveController::LastRowAdds,
         {}, {}, 1, {}, {}},
        {"first item added: the add-only row cross-fades", none, true, {u"A"_qs}, AddRemoveController::LastRowAdds,
         {0}, {-1}, 1, {true}, {{u"remove"_qs, u"add"_qs}}},
        {"unchanged update: every row reused", {u"A"_qs, u"B"_qs}, true, {u"A"_qs, u"B"_qs},
         AddRemoveController::LastRowAdds, {}, {0, 1}, 0, {false, true},
         {{u"remove"_qs}, {u"remove"_qs, u"add"_qs}}},
        {"middle of three removed, mode 1", {u"A"_qs, u"B"_qs, u"C"_qs}, true, {u"A"_qs, u"C"_qs},
         AddRemoveController::LastRowAdds, {1}, {0, -1}, 2, {false, true},
         {{u"remove"_qs}, {u"remove"_qs, u"add"_qs}}},
        {"an add-only row that can add stays", none, true, none, AddRemoveController::LastRowAdds,
         {}, {0}, 0, {true}, {{u"add alone"_qs}}},
        {"mode 0 keeps the owner's add state", none, true, {u"+A"_qs, u"B"_qs, u"+C"_qs}, AddRemoveController::KeepAdd,
         {0, 1, 2}, {-1, -1, -1}, 1, {true, false, true},
         {{u"remove"_qs, u"add"_qs}, {u"remove"_qs}, {u"remove"_qs, u"add"_qs}}},
        {"mode 2: no row adds", none, true, {u"+A"_qs, u"B"_qs}, AddRemoveController::NoRowAdds, {0, 1}, {-1, -1}, 1,
         {false, false}, {{u"remove"_qs}, {u"remove"_qs}}},
        {"mode 3: every row adds", none, true, {u"+A"_qs, u"B"_qs}, AddRemoveController::EveryRowAdds, {0, 1},
         {-1, -1}, 1, {true, true}, {{u"remove"_qs, u"add"_qs}, {u"remove"_qs, u"add"_qs}}},
    };
    for (const AddRemoveUpdateCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        mOwner.items = c.before;
        mOwner.needAdd = true;
        mOwner.addMode = AddRemoveController::LastRowAdds;
        mOwner.Update();
        const std::vector<AddRemoveEntryController*> old = mOwner.list->entryControllers();
        mOwner.ForgetHistory();

        mOwner.items = c.after;
        mOwner.needAdd = c.needAdd;
        mOwner.addMode = c.addMode;
        mOwner.Update();

        EXPECT_EQ(mOwner.created, c.created);
        const std::vector<AddRemoveEntryController*> rows = mOwner.list->entryControllers();
        ASSERT_EQ(rows.size(), c.reusedOld.size());
        int reusedItems = 0;
        for (size_t i = 0; i < rows.size(); ++i)
        {
            SCOPED_TRACE(i);
            if (c.reusedOld[i] >= 0)
            {
                EXPECT_EQ(rows[i], old[size_t(c.reusedOld[i])]);
                // A reused row neither fades out nor in.
                EXPECT_FALSE(mOwner.visibility.changed.count(rows[i]->view()));
                if (rows[i]->hasInfo())
                    ++reusedItems;
            }
            else
                EXPECT_TRUE(std::find(old.begin(), old.end(), rows[i]) == old.end());
            EXPECT_EQ(rows[i]->canAdd(), c.canAdd[i]);
            EXPECT_EQ(ShownButtons(rows[i]), c.buttons[i]);
            EXPECT_FALSE(rows[i]->view()->isHidden());
            EXPECT_EQ(rows[i]->view()->superview(), mContainer);
            EXPECT_EQ(rows[i]->view()->frame(), QRectF(0, kAddRemoveRowHeight * double(i), 400, kAddRemoveRowHeight));
            EXPECT_EQ(mOwner.list->indexOfEntry(rows[i]), int64_t(i));
        }
        EXPECT_EQ(mOwner.setInfoCalls, reusedItems);
        ASSERT_EQ(int(mOwner.removed.size()), c.droppedOld);
        for (size_t i = 0; i < mOwner.removed.size(); ++i)
        {
            EXPECT_TRUE(std::find(old.begin(), old.end(), mOwner.removed[i]) != old.end());
            EXPECT_TRUE(mOwner.removedWhileHidden[i]) << "a dropped row fades out first";
            EXPECT_EQ(mOwner.removed[i]->view()->superview(), nullptr);
            EXPECT_EQ(mOwner.removed[i]->controller(), nullptr);
        }
        EXPECT_EQ(mContainer->frame().height(), kAddRemoveOriginalHeight + kAddRemoveRowHeight * double(rows.size()));
        EXPECT_EQ(mOwner.list->countOfEntries(), int64_t(rows.size()));
    }
}

TEST_F(AddRemoveControllerTest, AnUpdateOfAHiddenContainerIsImmediate)
{
    mContainer->setHidden(true);
    mOwner.items = {u"A"_qs, u"B"_qs};
    mOwner.Update();
    ASSERT_EQ(mOwner.list->countOfEntries(), 2);
    EXPECT_FALSE(mOwner.list->entryControllerAtIndex(1)->view()->isHidden());
    EXPECT_EQ(mContainer->frame().height(), kAddRemoveOriginalHeight + 2 * kAddRemoveRowHeight);
}

TEST_F(AddRemoveControllerTest, TheRemoveButtonDropsItsOwnRow)
{
    mOwner.items = {u"A"_qs, u"B"_qs, u"C"_qs};
    mOwner.Update();
    QPointer<AddRemoveEntryController> middle = mOwner.list->entryControllerAtIndex(1);
    QTest::mouseClick(middle->removeButton()->button(), Qt::LeftButton);
    EXPECT_EQ(mOwner.log, QStringList{u"replace 1 with 0"_qs});
    EXPECT_EQ(mOwner.items, (QStringList{u"A"_qs, u"C"_qs}));
    ASSERT_EQ(mOwner.list->countOfEntries(), 2);
    // The row whose button asked goes once the press has been handled.
    EXPECT_TRUE(RunMainLoopUntil([&] { return middle.isNull(); }, 5));
}

TEST_F(AddRemoveControllerTest, AnAddButtonWithoutMenuAddsOnClick)
{
    mOwner.items = {};
    mOwner.Update();
    AddRemoveEntryController* row = mOwner.list->entryControllerAtIndex(0);
    QTest::mousePress(row->addAloneButton()->button(), Qt::LeftButton);
    EXPECT_TRUE(mOwner.log.isEmpty()) << "a plain add waits for the release";
    QTest::mouseRelease(row->addAloneButton()->button(), Qt::LeftButton);
    EXPECT_EQ(mOwner.log, QStringList{u"add at 0"_qs});
}

TEST_F(AddRemoveControllerTest, AnAddButtonWithAMenuOpensItAsTheMouseGoesDown)
{
    QVPopUpButton cell;
    cell.setPullsDown(true);
    QVMenuItem* first = cell.menu()->addItemWithTitle(u"Hot Key"_qs, QByteArray());
    cell.menu()->addItemWithTitle(u"Typed String"_qs, QByteArray());
    first->setState(1);
    QObject::connect(first, &QAction::triggered, [this] { mOwner.log << u"chosen"_qs; });
    mOwner.popsUp = true;
    mOwner.cell = &cell;
    mOwner.items = {u"A"_qs};
    mOwner.Update();
    AddRemoveEntryController* row = mOwner.list->entryControllerAtIndex(0);

    QTest::mousePress(row->addButton()->button(), Qt::LeftButton);
    ASSERT_TRUE(RunMainLoopUntil([&] { return cell.menu()->isVisible(); }, 5)) << mOwner.log.join(u',').toStdString();
    EXPECT_EQ(mOwner.log, QStringList{u"will pop up"_qs});
    for (QVMenuItem* item : cell.menu()->items())
        EXPECT_EQ(item->state(), 0) << item->title().toStdString();

    cell.menu()->setActiveAction(first);
    QTest::keyClick(cell.menu(), Qt::Key_Return);
    ASSERT_TRUE(RunMainLoopUntil([&] { return mOwner.log.size() == 3; }, 5));
    // The finishing call follows the chosen item's own action.
    EXPECT_EQ(mOwner.log, (QStringList{u"will pop up"_qs, u"chosen"_qs, u"finished"_qs}));
}

TEST(AddRemoveEntryLayout, TheRowLayoutIsSound)
{
    QVLayoutLoader::InstallToolkitClasses();
    AddRemoveEntryController::InstallClasses();
    QFile file(QStringLiteral(":/Editor/Layouts/AddRemoveEntry.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QVLayoutLoader::Lint(QStringLiteral("AddRemoveEntry"), file.readAll()), QStringList());
}
} // namespace
