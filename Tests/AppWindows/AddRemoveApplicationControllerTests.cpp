// The application list editor over an owner's list: its rows (one per application, the
// add-only row when the list is empty), the applications chosen in the add menu or in a row's
// own pop-up, removal, the reuse of rows that still show their entry, and the add menu's start
// on the file manager.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTest>

#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/FlippedView.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/RyViewAnimation.h"
#include "MacrosWindow/AddRemoveApplicationController.h"
#include "Platform/Platform.h"
#include "TestSupport.h"
#include "UITestSupport.h"

namespace
{
QString ApplicationListEntry(const QString& name)
{
    const QString folder = qEnvironmentVariable("XDG_DATA_HOME") + u"/applications"_qs;
    QDir().mkpath(folder);
    const QString path = folder + u"/qvlist-"_qs + name.toLower() + u".desktop"_qs;
    EXPECT_TRUE(TestSupport::WriteFile(
        path, QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=/bin/false\n").arg(name).toUtf8()));
    return path;
}

// An owner that keeps its list and, unless told, leaves the add row's question unanswered.
class ApplicationListOwner : public AddRemoveApplicationProtocol
{
public:
    const XApplicationList& addRemoveApplicationApplicationList(AddRemoveApplicationController*) override
    {
        return list;
    }
    void setAddRemoveApplicationApplicationList(AddRemoveApplicationController*,
                                                const XApplicationList& applications) override
    {
        list = applications;
        ++stores;
    }
    XApplicationList list;
    int stores = 0;
};

class AddRemoveApplicationControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVLayoutLoader::InstallToolkitClasses();
        EditorFields::InstallClasses();
        Platform::SetProcessRole(Platform::ProcessRole::Editor);
        for (const char* name : {"Mail", "Notes", "Calendar", "Music", "Photos", "Maps", "Files"})
            mPaths.insert(QString::fromLatin1(name), ApplicationListEntry(QString::fromLatin1(name)));
        mWindow = new QVWindow(QRectF(100, 100, 460, 400));
        mView = new FlippedView(QRectF(0, 0, 440, 0));
        mWindow->contentView()->addSubview(mView);
        mWindow->show();
    }
    void TearDown() override
    {
        mList.reset();
        delete mWindow;
        Platform::SetProcessRole(Platform::ProcessRole::Engine);
    }
    XApplicationIdentifier App(const char* name, ApplicationIdentifierMatchType match = kApplicationIdentifierMatchDefault)
    {
        return XApplicationIdentifier(mPaths.value(QString::fromLatin1(name)), match);
    }
    QString Path(const char* name) const { return mPaths.value(QString::fromLatin1(name)); }
    void Make(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            mOwner.list.Append(App(name));
        mList = std::make_unique<AddRemoveApplicationController>(mView, &mOwner);
    }
    AddRemoveController* Rows() const { return mList->applicationsController(); }
    AddRemoveApplicationEntryController* Row(int64_t index) const
    {
        return qobject_cast<AddRemoveApplicationEntryController*>(Rows()->entryControllerAtIndex(index));
    }
    QStringList Names() const
    {
        QStringList names;
        for (size_t i = 0; i < mOwner.list.Count(); ++i)
            names << mOwner.list.At(i).GetName();
        return names;
    }
    // The list as the document of a scroll view that shows a few rows of it.
    // The owner's list in a scroll view, filled at once as the group editor fills it when it shows
    // a group, in the active window, scrolled to its top.
    void ShowLongListAtItsTop()
    {
        ListInAScrollView();
        RyViewAnimation::disableAnimations();
        mList = std::make_unique<AddRemoveApplicationController>(mView, &mOwner);
        RyViewAnimation::enableAnimations();
        mWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(mWindow));
        ScrollListTo(false);
    }
    void ListInAScrollView()
    {
        mScroll = new QVScrollView(QRectF(0, 0, 440, 150));
        mWindow->contentView()->addSubview(mScroll);
        mView->removeFromSuperview();
        mScroll->setDocumentView(mView);
        mScroll->setHidden(false);
    }
    // The scroll view at the list's top or foot, drawn.
    void ScrollListTo(bool foot)
    {
        mScroll->scrollToPoint(QPointF(0, foot ? mView->frame().height() - mScroll->bounds().height() : 0));
        mWindow->repaint();
        QCoreApplication::processEvents();
    }
    QStringList RowNames() const
    {
        QStringList names;
        for (int64_t i = 0; i < Rows()->countOfEntries(); ++i)
            names << (Row(i)->hasInfo() ? Row(i)->application().GetName() : QString());
        return names;
    }

    QHash<QString, QString> mPaths;
    QVWindow* mWindow = nullptr;
    FlippedView* mView = nullptr;
    QVScrollView* mScroll = nullptr;
    ApplicationListOwner mOwner;
    std::unique_ptr<AddRemoveApplicationController> mList;
};

TEST_F(AddRemoveApplicationControllerTest, TheLayoutsPassTheLint)
{
    AddRemoveApplicationController::InstallClasses();
    for (const QString& name : {u"AddRemoveApplication"_qs, u"AddRemoveApplicationEntryView"_qs})
    {
        SCOPED_TRACE(name.toStdString());
        QFile file(u":/Editor/Layouts/"_qs + name + u".json"_qs);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(QVLayoutLoader::Lint(name, file.readAll()).join('\n').toStdString(), "");
    }
}

TEST_F(AddRemoveApplicationControllerTest, AnEmptyListShowsTheAddRowWithoutPopupOrRemove)
{
    Make({});
    ASSERT_EQ(Rows()->countOfEntries(), 1) << "an owner that does not answer gets the add row";
    AddRemoveApplicationEntryController* row = Row(0);
    EXPECT_FALSE(row->hasInfo());
    EXPECT_TRUE(row->canAdd());
    EXPECT_FALSE(row->canRemove());
    EXPECT_TRUE(row->applicationPopUpButton()->isHidden());
    EXPECT_TRUE(row->removeButton()->isHidden());
    EXPECT_TRUE(mList->addRemoveEntryAddButtonPopupsUp(row));
    // Its own add button, where the add button of a row with an application sits, opens the add
    // menu as the mouse goes down.
    QVButton* add = row->addAloneButton();
    ASSERT_TRUE(add);
    EXPECT_FALSE(add->isHidden());
    EXPECT_TRUE(row->addButton()->isHidden());
    EXPECT_EQ(add->geometry(), row->addButton()->geometry());
    EXPECT_EQ(add->button()->text(), u"+"_qs);
    EXPECT_EQ(qvr::accessibilityTitle(add), u"Add Application"_qs);
    QVMenu* menu = mList->applicationPopupButton()->menu();
    QTest::mousePress(add->button(), Qt::LeftButton);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
}

TEST_F(AddRemoveApplicationControllerTest, ChoicesInTheAddMenuAndInARowChangeTheListInOrder)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> before;
        int64_t row; // -1: the add menu
        QStringList chosen;
        ApplicationIdentifierMatchType match;
        QStringList after;
    };
    const std::vector<Case> cases = {
        {"three in the add menu", {"Mail"}, -1, {u"Notes"_qs, u"Calendar"_qs, u"Music"_qs},
         kApplicationIdentifierMatchDefault, {u"Mail"_qs, u"Notes"_qs, u"Calendar"_qs, u"Music"_qs}},
        {"three in the add row of an empty list", {}, 0, {u"Notes"_qs, u"Calendar"_qs, u"Music"_qs},
         kApplicationIdentifierMatchDefault, {u"Notes"_qs, u"Calendar"_qs, u"Music"_qs}},
        {"two in row 2 of four", {"Mail", "Notes", "Calendar", "Music"}, 1, {u"Photos"_qs, u"Maps"_qs},
         kApplicationIdentifierMatchPath,
         {u"Mail"_qs, u"Photos"_qs, u"Calendar"_qs, u"Music"_qs, u"Maps"_qs}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mList.reset();
        mOwner = ApplicationListOwner();
        Make({});
        for (const char* name : c.before)
            mOwner.list.Append(App(name));
        mList->updateDisplay();
        QStringList paths;
        for (const QString& name : c.chosen)
            paths << mPaths.value(name);
        if (c.row < 0)
            mList->applicationPopupMenuSelectMultipleApplications(mList->applicationPopupController(), paths, c.match);
        else
            Row(c.row)->applicationPopupMenuSelectMultipleApplications(Row(c.row)->applicationPopupMenuController(),
                                                                       paths, c.match);
        EXPECT_EQ(Names(), c.after);
        EXPECT_EQ(RowNames(), c.after);
        EXPECT_EQ(mOwner.stores, 1);
        if (c.row > 0)
        {
            for (const int64_t i : {c.row, int64_t(c.after.size() - 1)})
                EXPECT_EQ(mOwner.list.At(size_t(i)).GetMatchType(), c.match);
        }
    }
}

TEST_F(AddRemoveApplicationControllerTest, RemovingTheLastApplicationLeavesTheAddRow)
{
    Make({"Mail"});
    ASSERT_EQ(RowNames(), QStringList{u"Mail"_qs});
    QTest::mouseClick(Row(0)->removeButton()->button(), Qt::LeftButton);
    EXPECT_EQ(mOwner.list.Count(), 0u);
    ASSERT_EQ(Rows()->countOfEntries(), 1);
    EXPECT_FALSE(Row(0)->hasInfo());
}

TEST_F(AddRemoveApplicationControllerTest, ARowIsReusedWhileItShowsItsEntryExactly)
{
    Make({"Mail", "Notes"});
    AddRemoveEntryController* first = Rows()->entryControllerAtIndex(0);
    AddRemoveEntryController* second = Rows()->entryControllerAtIndex(1);
    mOwner.list.SetValueAtIndex(1, App("Notes", kApplicationIdentifierMatchPath));
    mList->updateDisplay();
    EXPECT_EQ(Rows()->entryControllerAtIndex(0), first) << "same identifier, path and match type";
    EXPECT_NE(Rows()->entryControllerAtIndex(1), second) << "only the match type changed";
    EXPECT_EQ(Row(1)->application().GetMatchType(), kApplicationIdentifierMatchPath);
}

// Each list replaces the last one's rows; Tab then walks the new rows in order (pop-up, remove,
// and the last row's add button) and the window's focus chain holds no widget of a dropped row.
TEST_F(AddRemoveApplicationControllerTest, SwitchingListsKeepsTheFocusChainAndTabOrder)
{
    const std::vector<std::vector<const char*>> lists = {
        {"Mail", "Notes", "Calendar", "Music", "Photos", "Maps", "Files"},
        {"Maps", "Files"},
        {},
        {"Photos", "Mail", "Notes", "Calendar"},
        // Rows 1 and 3 kept, 2 and 4 new.
        {"Photos", "Music", "Notes", "Files"},
        {"Files", "Maps", "Music"},
    };
    Make({});
    mWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mWindow));
    for (const std::vector<const char*>& names : lists)
    {
        SCOPED_TRACE(names.size());
        mOwner.list = XApplicationList();
        for (const char* name : names)
            mOwner.list.Append(App(name));
        mList->updateDisplay();
        // The dropped rows go on the main loop.
        QCoreApplication::processEvents();

        QList<QWidget*> visible;
        for (int64_t i = 0; i < Rows()->countOfEntries(); ++i)
        {
            AddRemoveApplicationEntryController* row = Row(i);
            for (QVView* part : {static_cast<QVView*>(row->applicationPopUpButton()),
                                 static_cast<QVView*>(row->removeButton()), static_cast<QVView*>(row->addButton()),
                                 static_cast<QVView*>(row->addAloneButton())})
                if (part && part->isVisible())
                    visible << part->findChild<QAbstractButton*>();
        }
        ASSERT_EQ(visible.size(), names.empty() ? 1 : qsizetype(names.size() * 2 + 1));
        qsizetype removeButtons = 0;
        for (QVButton* button : mWindow->findChildren<QVButton*>())
            removeButtons += qvr::accessibilityTitle(button) == u"Remove Application"_qs ? 1 : 0;
        EXPECT_EQ(removeButtons, qsizetype(names.empty() ? 1 : names.size())) << "the dropped rows are gone";

        // Around the chain from the window back to it, every widget one of this window's.
        QSet<QWidget*> chain;
        QWidget* at = mWindow->nextInFocusChain();
        for (; at != mWindow && !chain.contains(at); at = at->nextInFocusChain())
        {
            EXPECT_EQ(at->window(), mWindow) << at->metaObject()->className();
            chain.insert(at);
        }
        EXPECT_EQ(at, mWindow) << "the chain closes on the window";
        for (QWidget* widget : visible)
            EXPECT_TRUE(chain.contains(widget));
        qsizetype inWindow = 0;
        for (QWidget* widget : mWindow->findChildren<QWidget*>())
            inWindow += widget->window() == mWindow ? 1 : 0;
        EXPECT_EQ(chain.size(), inWindow) << "every widget of the window, once";

        visible.first()->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), visible.first());
        for (qsizetype i = 1; i < visible.size(); ++i)
        {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), visible.at(i)) << "Tab " << i;
        }
    }
}

// A list far longer than its window: every row has its height from the start, the rows drawn
// show their applications, rows scrolled into sight show theirs when drawn, and Tab walks on
// from the drawn rows into those not drawn yet, in order (Shift+Tab arriving at a row lands on
// its last key).
TEST_F(AddRemoveApplicationControllerTest, ALongListShowsEveryRowItReachesInOrder)
{
    const std::vector<const char*> names = {"Mail", "Notes", "Calendar", "Music", "Photos", "Maps", "Files"};
    constexpr int kRows = 42;
    for (int i = 0; i < kRows; ++i)
        mOwner.list.Append(App(names[size_t(i) % names.size()]));
    ASSERT_NO_FATAL_FAILURE(ShowLongListAtItsTop());
    ASSERT_EQ(Rows()->countOfEntries(), kRows);
    const double rowHeight = Rows()->entryControllerAtIndex(0)->view()->frame().height();
    EXPECT_EQ(mView->frame().height(), kRows * rowHeight) << "the full height before the rows are drawn";
    EXPECT_EQ(RowNames(), Names());

    // What a row's pop-up shows (its application's name, marked when its folder counts as
    // translocated), read from its widgets only once they are there.
    const auto shown = [&](int row) -> QString {
        QWidget* view = Row(row)->view();
        if (view->findChildren<QAbstractButton*>().isEmpty())
            return QString();
        return Row(row)->applicationPopUpButton()->titleOfSelectedItem().section(u" ("_qs, 0, 0);
    };
    EXPECT_EQ(shown(0), u"Mail"_qs);
    EXPECT_EQ(shown(1), u"Notes"_qs);

    // Scrolled to the foot of the list and drawn.
    ScrollListTo(true);
    EXPECT_EQ(shown(kRows - 1), QString::fromLatin1(names[size_t(kRows - 1) % names.size()]));
    EXPECT_EQ(shown(kRows - 2), QString::fromLatin1(names[size_t(kRows - 2) % names.size()]));
    ScrollListTo(false);

    ASSERT_FALSE(Row(kRows / 2)->viewIsBuilt()) << "the walk below passes rows not drawn yet";
    // From the first row's pop-up, Tab by Tab: each row's pop-up, then its remove button.
    QWidget* first = Row(0)->applicationPopUpButton()->findChild<QAbstractButton*>();
    first->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), first);
    for (int row = 0; row < kRows - 1; ++row)
    {
        SCOPED_TRACE(row);
        if (row > 0)
        {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), Row(row)->applicationPopUpButton()->findChild<QAbstractButton*>());
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), Row(row)->removeButton()->findChild<QAbstractButton*>());
    }
    EXPECT_EQ(RowNames(), Names());

    // Two chosen in row 4's pop-up: the rows that fade in (row 4 and the appended one) come
    // whole, before anything draws them.
    Row(3)->applicationPopupMenuSelectMultipleApplications(Row(3)->applicationPopupMenuController(),
                                                           {Path("Photos"), Path("Maps")},
                                                           kApplicationIdentifierMatchPath);
    ASSERT_EQ(Rows()->countOfEntries(), kRows + 1);
    EXPECT_EQ(shown(3), u"Photos"_qs);
    EXPECT_EQ(shown(kRows), u"Maps"_qs);
    EXPECT_EQ(RowNames(), Names());
}

// A row reached going backwards by the keyboard before it was drawn hands the focus to its last
// key (in the middle of the list, its remove button) and shows its application.
TEST_F(AddRemoveApplicationControllerTest, ShiftTabIntoARowNotDrawnLandsOnItsLastKey)
{
    for (int i = 0; i < 40; ++i)
        mOwner.list.Append(App(i % 2 ? "Maps" : "Files"));
    ASSERT_NO_FATAL_FAILURE(ShowLongListAtItsTop());
    QWidget* middle = Row(21)->view();
    ASSERT_NE(middle->focusPolicy() & Qt::TabFocus, 0) << "the row waits, reachable by Tab";
    middle->setFocus(Qt::BacktabFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), Row(21)->removeButton()->findChild<QAbstractButton*>());
    EXPECT_EQ(Row(21)->application().GetName(), u"Maps"_qs);
    EXPECT_TRUE(Row(21)->applicationPopUpButton()->titleOfSelectedItem().startsWith(u"Maps"_qs));
}

TEST_F(AddRemoveApplicationControllerTest, TheAddMenuStartsOnTheFileManager)
{
    // The folder handler of the test's own desktop.
    ASSERT_TRUE(TestSupport::WriteFile(qEnvironmentVariable("XDG_CONFIG_HOME") + u"/mimeapps.list"_qs,
                                       "[Default Applications]\ninode/directory=qvlist-files.desktop\n"));
    Make({"Mail"});
    QVPopUpButton* cell = mList->addRemoveEntryAddPopupButtonCell(Row(0));
    ASSERT_EQ(cell, mList->applicationPopupButton());
    EXPECT_EQ(mList->applicationPopupController()->application().GetName(), "Files");
    EXPECT_GT(cell->menu()->items().size(), 1) << "the menu is filled before it opens";
}
} // namespace
