// The macro editor's actions: the selection saved and restored by position, recorded actions
// taken only while the window records, importing action files (after the selection, nothing
// from a file without actions, an error for a file that is not a list of actions) and
// exporting them as an XML action file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMessageBox>

#include "EditorKit/ErrorAlert.h"
#include "Defines/QVPreferences.h"
#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "MacrosWindow/ActionList/ActionViewListController.h"
#include "MacrosWindow/MacroEditDetailController.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "MacrosWindow/MacrosWindowUndo.h"
#include "Platform/Platform.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "TestSupport.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "MacroEditWindowTest.h"
#include "UITestSupport.h"
#include "Utility/Colors/NamedColors.h"
#include "XCAF/XPropertyList.h"

using TestSupport::RunMainLoopUntil;

namespace
{
QString ActionsUID(int n)
{
    return QStringLiteral("7E2C0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

QVariantMap ActionsComment(const QString& title, qint64 uid)
{
    return {{QStringLiteral("MacroActionType"), QStringLiteral("Comment")},
            {QStringLiteral("Title"), title},
            {QStringLiteral("Text"), QStringLiteral("text")},
            {QStringLiteral("ActionUID"), uid}};
}

class MacroEditActionsTest : public MacroEditWindowTest
{
protected:
    void SetUp() override
    {
        OpenOver(QVariantList{QVariantMap{
            {QStringLiteral("UID"), ActionsUID(1)},
            {QStringLiteral("Name"), QStringLiteral("Work")},
            {QStringLiteral("Macros"),
             QVariantList{QVariantMap{{QStringLiteral("UID"), ActionsUID(101)},
                                      {QStringLiteral("Name"), QStringLiteral("Steps")},
                                      {QStringLiteral("Triggers"), QVariantList()},
                                      {QStringLiteral("Actions"),
                                       QVariantList{ActionsComment(u"One"_qs, 1), ActionsComment(u"Two"_qs, 2),
                                                    ActionsComment(u"Three"_qs, 3)}}}}}}});
        mPane->setMacro(Macro());
        mList = mPane->rootActionViewListController();
        ASSERT_NE(mList, nullptr);
    }
    void TearDown() override
    {
        if (QDialog* sheet = mWindow ? qvr::attachedSheet(mWindow->window()) : nullptr)
            sheet->reject();
        MacroEditWindowTest::TearDown();
        QVPreferences::Remove(QVPreferences::kEvaluateConditionResultsID);
    }

    static MMacro* Macro() { return MMacroSerializedObject::FindMacroByUID(ActionsUID(101)); }
    QStringList Titles() const
    {
        QStringList titles;
        for (const auto& action : *Macro()->GetActionList())
            titles << PlistString(action->CopyToPropertyList(false).value(u"Title"_qs)).value_or(QString());
        return titles;
    }
    void Select(std::initializer_list<int> rows)
    {
        QList<ViewListItem*> views;
        const QList<ViewListItem*> visible = mList->actionsViewList()->visibleSubviews();
        for (int row : rows)
            views.append(visible[row]);
        mList->actionsViewList()->setSelectedViews(views);
    }
    QList<int> Selected() const
    {
        QList<int> rows;
        const QList<ViewListItem*> visible = mList->actionsViewList()->visibleSubviews();
        for (int i = 0; i < visible.size(); ++i)
            if (visible[i]->selected())
                rows << i;
        return rows;
    }
    // The text of the alert the editor shows on the window.
    QString AlertText() const
    {
        auto* alert = qobject_cast<QMessageBox*>(qvr::attachedSheet(mWindow->window()));
        if (!alert)
            alert = ErrorAlert::CurrentApplicationModalAlert();
        return alert ? alert->informativeText() + u'|' + alert->text() : QString();
    }
    QString WriteFile(const QString& name, const QByteArray& bytes) const
    {
        const QString path = QDir::temp().filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    ActionViewListController* mList = nullptr;
};

TEST_F(MacroEditActionsTest, TheSelectionIsSavedByPositionAndRestoredAfterARebuild)
{
    ASSERT_EQ(mList->actionsViewList()->visibleSubviews().size(), 3);
    Select({0, 2});
    mWindow->window()->makeFirstResponder(mWindow->macrosViewList());
    QVariantMap state;
    mPane->saveActionListSelectionStateTo(state);
    EXPECT_EQ(state.value(u"SelectedActionIndicies"_qs), QVariant(QVariantList{qint64(0), qint64(2)}));
    EXPECT_FALSE(state.contains(u"ActionsViewListIsFirstResponder"_qs)) << "the focus is elsewhere";
    mPane->setMacro(Macro());
    EXPECT_TRUE(Selected().isEmpty());
    mPane->restoreActionListSelectionState(state);
    EXPECT_EQ(Selected(), (QList<int>{0, 2}));
    EXPECT_EQ(mWindow->window()->firstResponder(), mWindow->macrosViewList()) << "the focus is left alone";

    mWindow->window()->makeFirstResponder(mList->actionsViewList());
    state.clear();
    mPane->saveActionListSelectionStateTo(state);
    EXPECT_TRUE(state.value(u"ActionsViewListIsFirstResponder"_qs).toBool());
    mWindow->window()->makeFirstResponder(mWindow->macrosViewList());
    state.insert(u"SelectedActionIndicies"_qs, QVariantList{qint64(1), qint64(9)});
    mPane->restoreActionListSelectionState(state);
    EXPECT_EQ(Selected(), QList<int>{1}) << "positions beyond the rows are ignored";
    EXPECT_EQ(mWindow->window()->firstResponder(), mList->actionsViewList());
}

TEST_F(MacroEditActionsTest, RecordedActionsArriveOnlyWhileTheWindowRecords)
{
    const QVariantMap note{{u"Action"_qs, ActionsComment(u"Recorded"_qs, 1)}};
    mPane->addRecordedAction(note);
    EXPECT_EQ(Titles().size(), 3) << "not recording: ignored";
    mWindow->setRecordingForTesting(true);
    mPane->addRecordedAction(QVariantMap{});
    EXPECT_EQ(Titles().size(), 3) << "no action in the note";
    mPane->addRecordedAction(note);
    ASSERT_EQ(Titles().size(), 4);
    EXPECT_EQ(Titles().last(), u"Recorded"_qs);
    EXPECT_EQ(mList->actionsViewList()->visibleSubviews().size(), 4);
    EXPECT_EQ(mSaved, QStringList{u"Add Recorded Action"_qs});
    // The insertion gave the recorded action a UID of its own.
    std::set<qint64> uids;
    for (const auto& action : *Macro()->GetActionList())
        uids.insert(PlistInteger(action->CopyToPropertyList(false).value(u"ActionUID"_qs)).value_or(-1));
    EXPECT_EQ(uids.size(), 4u);
    mWindow->setRecordingForTesting(false);
}

TEST_F(MacroEditActionsTest, ImportingActionFiles)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QStringList titles;
        const char* alert;
        bool liveResultsOff;
    };
    const auto xml = [](const QVariantList& actions) {
        const QString path = QDir::temp().filePath(u"import-source.plist"_qs);
        EXPECT_TRUE(PlistWriteFile(actions, path, PlistFormat::XML));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };
    const Case cases[] = {
        {"two actions after the selected row", xml({ActionsComment(u"A"_qs, 1), ActionsComment(u"B"_qs, 2)}),
         {u"One"_qs, u"A"_qs, u"B"_qs, u"Two"_qs, u"Three"_qs}, nullptr, true},
        {"a file without actions", xml({}), {u"One"_qs, u"Two"_qs, u"Three"_qs},
         "The file holds no actions, so nothing was imported.", true},
        {"not a property list", QByteArray("#!/bin/sh\nrm -rf /\n"), {u"One"_qs, u"Two"_qs, u"Three"_qs},
         "The file is not an action file.", false},
        {"a property list that is not an array", xml({}).replace("<array/>", "<dict/>"),
         {u"One"_qs, u"Two"_qs, u"Three"_qs}, "The file is not an action file.", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Select({0});
        mPane->importActionsFromURL(WriteFile(u"import.qvactions"_qs, c.bytes));
        EXPECT_EQ(Titles(), c.titles);
        EXPECT_EQ(mList->actionsViewList()->visibleSubviews().size(), c.titles.size());
        if (c.alert)
        {
            ASSERT_TRUE(RunMainLoopUntil([&] { return !AlertText().isEmpty(); }, 5));
            EXPECT_TRUE(AlertText().contains(QString::fromUtf8(c.alert))) << AlertText().toStdString();
        }
        else
            EXPECT_TRUE(AlertText().isEmpty()) << "imported actions are reported by a notification";
        EXPECT_EQ(QVPreferences::Get(QVPreferences::kEvaluateConditionResultsID), !c.liveResultsOff);
        EXPECT_EQ(mSaved.contains(u"Import Actions"_qs), c.liveResultsOff);
    }
}

TEST_F(MacroEditActionsTest, ExportingWritesAnXMLActionFileOfTheSelection)
{
    // Export takes the rows of the list that has the focus.
    mWindow->window()->makeFirstResponder(mList->actionsViewList());
    Select({1});
    std::optional<QString> name;
    const QVariantList one = mPane->actionsForExport(&name);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(name, Macro()->GetActionList()->GetAction(1)->GetActionTitle());
    mList->actionsViewList()->setSelectedViews({});
    EXPECT_EQ(mPane->actionsForExport(&name).size(), 3) << "nothing selected: every action";
    EXPECT_EQ(name, std::nullopt);

    const QString path = QDir::temp().filePath(u"export.qvactions"_qs);
    ASSERT_TRUE(mPane->exportActionsToPath(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("<?xml"));
    const QVResult<QVariant> back = PlistReadFile(path);
    ASSERT_TRUE(back);
    const auto array = PlistArray(*back);
    ASSERT_TRUE(array);
    ASSERT_EQ(array->size(), 3);
    EXPECT_TRUE(PlistEqual(array->at(1), Macro()->GetActionList()->GetAction(1)->CopyToPropertyList(false)));
}
TEST_F(MacroEditActionsTest, ACopiedImageIsTheRowsWithAMargin)
{
    const QList<ViewListItem*> rows = mList->actionsViewList()->visibleSubviews();
    ASSERT_EQ(rows.size(), 3);
    const double heights[] = {30, 40, 30};
    for (int i = 0; i < 3; ++i)
        rows[i]->setFrameSize(QSizeF(500, heights[i]));
    const std::optional<QVImage> image = MacroEditDetailController::actionsAsLazyImageForViewListItems(rows);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->PointSize(), QSizeF(520, 120));
    // Composed when first drawn: the margin shows the box background.
    ASSERT_TRUE(image->HasPixels());
    EXPECT_EQ(image->PixelSize(), QSize(520, 120));
    EXPECT_EQ(QColor::fromRgba(image->PixelAt(2, 2)).rgb(),
              NamedColors::editorBoxBackgroundForImage().Resolve().rgb());
    EXPECT_FALSE(MacroEditDetailController::actionsAsLazyImageForViewListItems({}));
}
} // namespace
