// The inside of a palette: how entries fill the matrix of cells, how wide the cells are, and
// which clicks run or edit an entry's macro. Time comes from the test clock.
#include <memory>

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVView.h"
#include "Macros/MMacro.h"
#include "Macros/MacroMarks.h"
#include "Actions/Executor/MacroPaletteItemActions.h"
#include "MFramework/ThemedPaletteThemes.h"
#include "Themed/ThemedPaletteMatrixMap.h"
#include "Platform/Clock.h"
#include "Themed/ThemedPaletteController.h"
#include "Triggers/TMacroPaletteTriggerManager.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "LogTestSupport.h"
#include "TestSupport.h"

namespace PaletteContentCases
{
Platform::TestClock& Clock()
{
    return *std::dynamic_pointer_cast<Platform::TestClock>(Platform::Clock::Current());
}

// A macro that records how it was started instead of starting its actions.
class RecordingMacro : public MMacro
{
public:
    using MMacro::MMacro;
    void DoActionList(ExecuteActionListDisplay, const QString& triggerValue, const TBaseTrigger*,
                      const QUuid& = QUuid()) override
    {
        fired.append(triggerValue);
        firedAt.append(Platform::Clock::Get().EventTime());
    }
    QStringList fired;
    QList<double> firedAt;
    void DoActionList(ExecuteActionListDisplay, const QString& triggerBase, const QString& triggerName,
                      const QString& triggerValue, const QUuid& = QUuid()) override
    {
        runs.append(triggerBase + QLatin1Char('|') + triggerName + QLatin1Char('|') +
                    (triggerValue.isNull() ? QStringLiteral("(missing)") : triggerValue));
    }
    void Edit(int64_t) override { ++edits; }
    QStringList runs;
    int edits = 0;
};

ThemedPaletteInfo Settings(int32_t columns, bool horizontalFirst)
{
    ThemedPaletteInfo info;
    info.mUseDefaultInstead = false;
    info.mColumns = columns;
    info.mHorizontalFirst = horizontalFirst;
    return info;
}

// Entries of loose macros named E0, E1, …; each entry holds its macro.
std::vector<MacroPaletteItem> Named(int count)
{
    std::vector<MacroPaletteItem> items;
    for (int i = 0; i < count; ++i)
    {
        auto macro = std::make_shared<RecordingMacro>();
        macro->SetName(QStringLiteral("E%1").arg(i));
        items.push_back(MMacro::LoosePaletteItem(macro));
    }
    return items;
}

void Rename(const MacroPaletteItem& item, const QString& name)
{
    item.mLooseMacro->SetName(name);
}

// The cells' titles row by row, "-" for an empty cell.
QStringList CellTitles(const ThemedPaletteController& content)
{
    QStringList titles;
    const ThemedPaletteMatrixMap& map = content.matrixMap();
    for (int32_t i = 0; i < map.Rows() * map.Cols(); ++i)
        titles.append(content.cellTitle(i).isEmpty() ? QStringLiteral("-") : content.cellTitle(i));
    return titles;
}

class PaletteContent : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVLayoutLoader::InstallToolkitClasses();
        ThemedPaletteThemeStandard::InstallThemes();
    }
};

TEST_F(PaletteContent, EntriesFillRowsOrColumnsOfTheMatrix)
{
    const struct
    {
        int entries;
        int32_t columns;
        bool horizontalFirst;
        int32_t rows, cols;
        QString cells;
    } cases[] = {
        {7, 3, true, 3, 3, QStringLiteral("E0 E1 E2 E3 E4 E5 E6 - -")},
        {7, 3, false, 3, 3, QStringLiteral("E0 E3 E6 E1 E4 - E2 E5 -")},
        {2, 5, true, 1, 2, QStringLiteral("E0 E1")},
        {2, 5, false, 1, 2, QStringLiteral("E0 E1")},
        {0, 3, true, 0, 0, QString()},
        {4, 0, true, 0, 0, QString()},
        {3, 1, true, 3, 1, QStringLiteral("E0 E1 E2")},
    };
    for (const auto& c : cases)
    {
        ThemedPaletteController content;
        content.SetTheme(Settings(c.columns, c.horizontalFirst));
        content.SetMacroPaletteItemList(Named(c.entries));
        content.UpdateForListView(true);
        SCOPED_TRACE(QStringLiteral("%1 entries, %2 columns, %3").arg(c.entries).arg(c.columns)
                         .arg(c.horizontalFirst ? "rows first" : "columns first").toStdString());
        EXPECT_EQ(content.matrixMap().Rows(), c.rows);
        EXPECT_EQ(content.matrixMap().Cols(), c.cols);
        EXPECT_EQ(CellTitles(content).join(QLatin1Char(' ')), c.cells);
        for (int i = 0; i < c.entries && c.rows > 0; ++i)
            EXPECT_EQ(content.cellTitle(content.macroIndexToMatrixIndex(i)), QStringLiteral("E%1").arg(i));
    }
}

TEST_F(PaletteContent, EveryCellTakesTheWidestTitleAndTheEmptyCellsHeight)
{
    ThemedPaletteController content;
    content.SetTheme(Settings(2, true));
    auto items = Named(3);
    Rename(items[1], QStringLiteral("A much longer name than the others"));
    content.SetMacroPaletteItemList(items);
    content.UpdateForListView(true);
    auto theme = ThemedPaletteThemeStandard::themedPaletteThemeStandardForInfo(content.theme());
    const QSizeF empty = theme->cellSizeForTitle(QString(), QString());
    const QSizeF widest = theme->cellSizeForTitle(QStringLiteral("A much longer name than the others"), QString());
    ASSERT_GT(widest.width(), theme->cellSizeForTitle(QStringLiteral("E0"), QString()).width());
    EXPECT_EQ(content.desiredCellSize(), QSizeF(widest.width(), empty.height()));
    EXPECT_EQ(content.cellFrame(0).size(), content.cellFrame(3).size()) << "the empty cell too";
}

TEST_F(PaletteContent, AListShownAgainAfterTheIconIsDrawnAsBeforeWithItsTitle)
{
    ThemedPaletteController content;
    content.SetTheme(Settings(1, true));
    content.setTitle(QStringLiteral("Tools Palette"));
    content.SetMacroPaletteItemList(Named(3));
    QVView view(QRectF(QPointF(0, 0), content.UpdateForListView(true)));
    content.setContentView(&view);
    const QImage first = view.grab().toImage();
    // Shrunk to the icon and expanded again, as hovering does, with nothing changed between.
    content.UpdateForListView(false);
    content.UpdateForListView(true);
    const QImage again = view.grab().toImage();
    content.setContentView(nullptr);
    EXPECT_EQ(again, first) << "the title band is drawn as before";
}

TEST_F(PaletteContent, AMacrosSortingPrefixIsNotShown)
{
    const struct
    {
        QString name, shown;
    } cases[] = {
        {QStringLiteral("01)Name"), QStringLiteral("Name")},
        {QStringLiteral("(a)b"), QStringLiteral("(a)b")},
        {QStringLiteral("ab)"), QStringLiteral("ab)")},
        {QStringLiteral("Plain"), QStringLiteral("Plain")},
    };
    for (const auto& c : cases)
    {
        ThemedPaletteController content;
        content.SetTheme(Settings(1, true));
        auto items = Named(1);
        Rename(items[0], c.name);
        content.SetMacroPaletteItemList(items);
        content.UpdateForListView(true);
        EXPECT_EQ(content.cellTitle(0), c.shown) << c.name.toStdString();
    }
}

TEST_F(PaletteContent, AHighlightJustPastTheNameFallsOnAReturnSymbol)
{
    const struct
    {
        uint64_t highlight;
        QString title;
    } cases[] = {
        {4, QStringLiteral("Name\u21A9")},
        {1, QStringLiteral("Name")},
        {kThemedPaletteNoHighlight, QStringLiteral("Name")},
    };
    for (const auto& c : cases)
    {
        ThemedPaletteController content;
        content.SetTheme(Settings(1, true));
        content.setFakeHighlightLetter(c.highlight);
        auto items = Named(1);
        Rename(items[0], QStringLiteral("Name"));
        content.SetMacroPaletteItemList(items);
        content.UpdateForListView(true);
        EXPECT_EQ(content.cellTitle(0), c.title) << c.highlight;
    }
}

TEST_F(PaletteContent, AMarkChangeWaitsForTheRebuildOrBadgesOnlyItsCell)
{
    MacroMarks::SetFilePathForTesting(TestSupport::TestRoot() + QStringLiteral("/marks.plist"));
    ThemedPaletteController content;
    content.SetTheme(Settings(3, true));
    const std::vector<MacroPaletteItem> items = Named(3);
    content.SetMacroPaletteItemList(items);
    // Shrunk, the matrix is not built: the mark waits.
    content.UpdateForListView(false);
    MacroMarks::SetMarked(items[0].mMacroUID, true);
    content.UpdateMarkedIcons();
    EXPECT_FALSE(content.cellMarked(0));
    content.UpdateForListView(true);
    EXPECT_TRUE(content.cellMarked(0)) << "the rebuild reads the mark";
    EXPECT_FALSE(content.cellMarked(1));

    const qint64 before[] = {content.cellImage(0).cacheKey(), content.cellImage(2).cacheKey()};
    MacroMarks::SetMarked(items[1].mMacroUID, true);
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return content.cellMarked(1); }, 10))
        << "the change notice reaches the palette";
    EXPECT_EQ(content.cellImage(0).cacheKey(), before[0]);
    EXPECT_EQ(content.cellImage(2).cacheKey(), before[1]);
    EXPECT_FALSE(content.cellMarked(2));
    MacroMarks::SetMarked(items[0].mMacroUID, false);
    MacroMarks::SetMarked(items[1].mMacroUID, false);
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return !content.cellMarked(0) && !content.cellMarked(1); }, 10));
    EXPECT_EQ(content.matrixRebuilds(), 1) << "marks change the cells, not the matrix";
    MacroMarks::SetFilePathForTesting(QString());
}

TEST(PaletteMatrixMap, OutOfRangeQuestionsAnswerUnmapped)
{
    ThemedPaletteMatrixMap map;
    EXPECT_EQ(map.MatrixPairToMatrixIndex({0, 0}), -1) << "an empty map";
    EXPECT_EQ(map.MatrixIndexToMatrixPair(0), ThemedPaletteMatrixPair{});
    map.Reset(2, 3);
    map.AddMap({1, 2}, 4);
    map.AddMap({1, 2}, 5);  // the cell is taken
    map.AddMap({0, 0}, 6);  // past the cells
    map.AddMap({2, 0}, 1);  // past the rows
    map.AddMap({0, 1}, -1);
    EXPECT_EQ(map.MacroIndexToMatrixIndex(4), 5);
    EXPECT_EQ(map.MatrixIndexToMacroIndex(5), 4);
    EXPECT_EQ(map.MacroIndexToMatrixPair(4), (ThemedPaletteMatrixPair{1, 2}));
    EXPECT_EQ(map.MatrixPairToMacro({1, 2}), 4);
    for (int32_t entry : {5, 6, 1, -1})
        EXPECT_EQ(map.MacroIndexToMatrixIndex(entry), -1) << entry;
    EXPECT_EQ(map.MatrixIndexToMatrixPair(6), ThemedPaletteMatrixPair{});
    EXPECT_EQ(map.MatrixIndexToMatrixPair(-1), ThemedPaletteMatrixPair{});
    EXPECT_EQ(map.MatrixPairToMacro({0, 3}), -1);
}

// A built palette in a view of its size: two loose recording macros, two entries whose macros
// are gone, and two empty cells (3 columns, rows first).
class PaletteClicks : public PaletteContent
{
protected:
    void SetUp() override
    {
        PaletteContent::SetUp();
        for (auto& macro : mMacros)
        {
            macro = std::make_shared<RecordingMacro>();
            macro->SetName(QStringLiteral("Run me"));
        }
        std::vector<MacroPaletteItem> items;
        for (auto& macro : mMacros)
        {
            items.push_back(MMacro::LoosePaletteItem(macro));
            items.back().mTriggerValue = QStringLiteral("TriggerByMacroGroupPalette");
        }
        for (const char* gone : {"gone 1", "gone 2"})
            items.push_back(MacroPaletteItem::ForMacro(QString::fromLatin1(gone), QStringLiteral("TriggerByMacroGroupPalette")));
        mContent.SetTheme(Settings(3, true));
        mContent.SetMacroPaletteItemList(items);
        mView = std::make_unique<QVView>(QRectF(QPointF(0, 0), mContent.UpdateForListView(true)));
        mContent.setContentView(mView.get());
    }
    void Mouse(QEvent::Type type, const QPointF& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(type, at, mView->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, modifiers);
        QApplication::sendEvent(mView.get(), &event);
    }
    void Click(int32_t cell, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPointF at = mContent.cellFrame(cell).center();
        Mouse(QEvent::MouseButtonPress, at, modifiers);
        Mouse(QEvent::MouseButtonRelease, at, modifiers);
    }
    // Runs what the click scheduled (it waits 1 ms on the clock).
    void Settle() { Clock().Advance(0.002); }

    std::shared_ptr<RecordingMacro> mMacros[2];
    ThemedPaletteController mContent;
    std::unique_ptr<QVView> mView;
};

TEST_F(PaletteClicks, AClickRunsTheCellsMacroWithTheHeldModifiers)
{
    const struct
    {
        int32_t cell;
        Qt::KeyboardModifiers modifiers;
        QString run;
    } cases[] = {
        {0, Qt::NoModifier, QStringLiteral("Palette|Triggered by a macro group palette|")},
        // Control is Command and Meta is Control: the glyphs come in Control, Option, Shift,
        // Command order.
        {1, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("Palette|Triggered by a macro group palette|\u21E7\u2318")},
        {0, Qt::MetaModifier | Qt::AltModifier, QStringLiteral("Palette|Triggered by a macro group palette|\u2303\u2325")},
    };
    for (const auto& c : cases)
    {
        for (auto& macro : mMacros)
            macro->runs.clear();
        Click(c.cell, c.modifiers);
        EXPECT_TRUE(mMacros[c.cell]->runs.isEmpty()) << "the macro starts after the click returns";
        Settle();
        EXPECT_EQ(mMacros[c.cell]->runs, QStringList{c.run});
        EXPECT_TRUE(mMacros[1 - c.cell]->runs.isEmpty());
    }
}

TEST_F(PaletteClicks, ASecondClickSoonAfterTheFirstRunsTheMacroAgain)
{
    // The toolkit turns the second press into a double click.
    const QPointF at = mContent.cellFrame(0).center();
    Mouse(QEvent::MouseButtonPress, at);
    Mouse(QEvent::MouseButtonRelease, at);
    Mouse(QEvent::MouseButtonDblClick, at);
    Mouse(QEvent::MouseButtonRelease, at);
    Settle();
    EXPECT_EQ(mMacros[0]->runs.size(), 2);
}

TEST_F(PaletteClicks, OptionAloneEditsTheMacroInstead)
{
    Click(1, Qt::AltModifier);
    Settle();
    EXPECT_EQ(mMacros[1]->edits, 1);
    EXPECT_TRUE(mMacros[1]->runs.isEmpty());
}

TEST_F(PaletteClicks, AnEmptyCellOrAReleaseOutsideTheCellFiresNothing)
{
    Click(4);
    Click(5);
    const QRectF first = mContent.cellFrame(0);
    Mouse(QEvent::MouseButtonPress, first.center());
    Mouse(QEvent::MouseMove, mContent.cellFrame(1).center());
    Mouse(QEvent::MouseButtonRelease, mContent.cellFrame(1).center());
    // Out and back in again before the release still fires: the release is what counts.
    Mouse(QEvent::MouseButtonPress, mContent.cellFrame(1).center());
    Mouse(QEvent::MouseMove, QPointF(-5, -5));
    Mouse(QEvent::MouseMove, mContent.cellFrame(1).center());
    Mouse(QEvent::MouseButtonRelease, mContent.cellFrame(1).center());
    Settle();
    EXPECT_TRUE(mMacros[0]->runs.isEmpty());
    EXPECT_EQ(mMacros[1]->runs.size(), 1);
}

// While the window moves between sizes the list is shown as one picture shrunk; the first
// drawing at full size copies that picture only while it still shows the list as it stands.
TEST_F(PaletteClicks, TheListAfterTheStepsBetweenSizesIsDrawnAsItStands)
{
    // Over black, as in a panel without a compositing manager.
    QPalette black = mView->palette();
    black.setColor(QPalette::Window, Qt::black);
    mView->setPalette(black);
    const QRectF full = mView->frame();
    const QImage atRest = mView->grab().toImage();
    const auto stepThrough = [&] {
        mView->setFrame(QRectF(full.topLeft(), full.size() / 2));
        mView->grab();
        mView->setFrame(full);
    };
    stepThrough();
    EXPECT_EQ(mView->grab().toImage(), atRest) << "the copied picture is the list as drawn at rest";

    stepThrough();
    // Pressed between the last step and the drawing at full size.
    Mouse(QEvent::MouseButtonPress, mContent.cellFrame(1).center());
    const QImage pressed = mView->grab().toImage();
    EXPECT_NE(pressed, atRest) << "the pressed cell shows pressed";
    EXPECT_EQ(pressed, mView->grab().toImage());
    Mouse(QEvent::MouseButtonRelease, QPointF(-5, -5));
}

TEST_F(PaletteClicks, FiringByIndexSchedulesTheEntryOrRefusesAnUnshownOne)
{
    EXPECT_TRUE(mContent.FireMacroByIndex(1, 0, false).ok());
    EXPECT_EQ(mContent.selectedMacroIndex(), 1);
    EXPECT_TRUE(mContent.FireMacroByIndex(2, 0, false).ok()) << "its macro is gone: nothing runs";
    EXPECT_FALSE(mContent.FireMacroByIndex(4, 0, false).ok());
    EXPECT_FALSE(mContent.FireMacroByIndex(-1, 0, false).ok());
    Settle();
    EXPECT_EQ(mMacros[1]->runs.size(), 1);
    EXPECT_TRUE(mMacros[0]->runs.isEmpty());
}

TEST_F(PaletteClicks, EachFilledCellIsAButtonThatAccessibilityCanPress)
{
    MacroMarks::SetFilePathForTesting(TestSupport::TestRoot() + QStringLiteral("/marks.plist"));
    MacroMarks::SetMarked(mMacros[1]->GetUID(), true);
    mContent.UpdateMarkedIcons();
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(mView.get());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->childCount(), 4) << "the two empty cells are not there";
    QStringList labels;
    for (int i = 0; i < view->childCount(); ++i)
    {
        QAccessibleInterface* cell = view->child(i);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->role(), QAccessible::Button);
        EXPECT_EQ(cell->parent(), view);
        EXPECT_EQ(view->indexOfChild(cell), i);
        labels.append(cell->text(QAccessible::Name));
    }
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Run me"), QStringLiteral("Run me, marked"),
                                   QStringLiteral("None"), QStringLiteral("None")}))
        << "entries whose macros are gone";
    QAccessibleActionInterface* press = view->child(1)->actionInterface();
    ASSERT_NE(press, nullptr);
    EXPECT_EQ(press->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    press->doAction(QAccessibleActionInterface::pressAction());
    Settle();
    EXPECT_EQ(mMacros[1]->runs, QStringList{QStringLiteral("Palette|Triggered by a macro group palette|")});
    EXPECT_TRUE(mMacros[0]->runs.isEmpty());
    MacroMarks::SetMarked(mMacros[1]->GetUID(), false);
    MacroMarks::SetFilePathForTesting(QString());
}

TEST_F(PaletteClicks, AnEntryWhoseMacroIsGoneDoesNothing)
{
    // Named by identity: the entry of a deleted macro is not its old name.
    const QString uid = mMacros[0]->GetUID();
    auto deleted = std::make_unique<RecordingMacro>(QVariant(QVariantMap{
        {QStringLiteral("Name"), QStringLiteral("Deleted soon")}, {QStringLiteral("UID"), QStringLiteral("D-1")},
        {QStringLiteral("Triggers"), QVariantList()},
        {QStringLiteral("Actions"), QVariantList()}}));
    const MacroPaletteItem item = MacroPaletteItem::ForMacro(QStringLiteral("D-1"), QString());
    EXPECT_EQ(MacroPaletteItemActions::GetDisplayName(item), QStringLiteral("Deleted soon"));
    deleted.reset();
    mContent.SetMacroPaletteItemList({item});
    mContent.UpdateForListView(true);
    EXPECT_EQ(mContent.cellTitle(0), QStringLiteral("None"));
    EXPECT_EQ(mContent.cellTrigger(0), QString());
    EXPECT_FALSE(mContent.cellMarked(0));
    EXPECT_TRUE(mContent.cellImage(0).isNull()) << "no icon";
    EXPECT_TRUE(mContent.FireMacroByIndex(0, 0, false).ok());
    Settle();
    EXPECT_FALSE(MacroPaletteItemActions::XFire(item, QStringLiteral("Palette"), 0));
    EXPECT_FALSE(MacroPaletteItemActions::XEdit(item));
    EXPECT_TRUE(mMacros[0]->runs.isEmpty());
    EXPECT_EQ(mMacros[0]->GetUID(), uid);
}
// Files dropped on cells: one macro with a dragged-file trigger, one without.
class PaletteDrops : public PaletteContent
{
protected:
    void SetUp() override
    {
        PaletteContent::SetUp();
        TTriggerManagerDomain::CreateTriggerManagers();
        mTaking = Make(QStringLiteral("Taking"), {QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("DraggedFile")}}});
        mRefusing = Make(QStringLiteral("Refusing"), {});
        mContent.SetTheme(Settings(2, true));
        mContent.SetMacroPaletteItemList({MacroPaletteItem::ForMacro(mTaking->GetUID(), QString()),
                                          MacroPaletteItem::ForMacro(mRefusing->GetUID(), QString())});
        mView = std::make_unique<QVView>(QRectF(QPointF(0, 0), mContent.UpdateForListView(true)));
        mContent.setContentView(mView.get());
    }
    void TearDown() override
    {
        MacroPaletteItemActions::SetMayStartMoreMacrosForTesting(nullptr);
        mContent.setContentView(nullptr);
        mTaking->UnregisterTriggers();
        mRefusing->UnregisterTriggers();
        mTaking.reset();
        mRefusing.reset();
        TTriggerManagerDomain::Terminate();
    }
    std::unique_ptr<RecordingMacro> Make(const QString& name, const QVariantList& triggers)
    {
        auto macro = std::make_unique<RecordingMacro>(QVariant(QVariantMap{
            {QStringLiteral("Name"), name},
            {QStringLiteral("UID"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
            {QStringLiteral("Triggers"), triggers},
            {QStringLiteral("Actions"), QVariantList()}}));
        macro->RegisterTriggers();
        return macro;
    }
    // Drags the URLs over the cell (entering at it) and drops them there when `drop`; whether the
    // cell took the drag.
    bool DragOver(int32_t cell, const QList<QUrl>& urls, bool drop)
    {
        QMimeData data;
        data.setUrls(urls);
        const QPointF at = mContent.cellFrame(cell).center();
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(mView.get(), &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(mView.get(), &move);
        const bool taken = move.isAccepted();
        if (drop)
        {
            QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(mView.get(), &dropped);
        }
        else
        {
            QDragLeaveEvent leave;
            QApplication::sendEvent(mView.get(), &leave);
        }
        return taken;
    }

    std::unique_ptr<RecordingMacro> mTaking, mRefusing;
    ThemedPaletteController mContent;
    std::unique_ptr<QVView> mView;
};

TEST_F(PaletteDrops, OnlyACellWhoseMacroTakesFilesHighlightsAndRunsItPerLocalFile)
{
    EXPECT_FALSE(DragOver(1, {QUrl::fromLocalFile(QStringLiteral("/tmp/a"))}, false)) << "no dragged-file trigger";
    EXPECT_EQ(mContent.dropHighlightedCell(), -1);
    EXPECT_TRUE(DragOver(0, {QUrl::fromLocalFile(QStringLiteral("/tmp/a"))}, false));
    EXPECT_EQ(mContent.dropHighlightedCell(), -1) << "leaving removes the highlight";

    DragOver(0, {QUrl::fromLocalFile(QStringLiteral("/tmp/one file")), QUrl(QStringLiteral("https://example.com/x")),
                 QUrl::fromLocalFile(QStringLiteral("/tmp/two;$(rm -rf x)"))},
             true);
    EXPECT_EQ(mTaking->fired, (QStringList{QStringLiteral("/tmp/one file"), QStringLiteral("/tmp/two;$(rm -rf x)")}));
    EXPECT_TRUE(mRefusing->fired.isEmpty());
    EXPECT_EQ(mContent.dropHighlightedCell(), -1);
}

TEST_F(PaletteDrops, FilesTheExecutorCannotTakeYetWaitForRoundsAHundredMillisecondsApart)
{
    ScopedLogPreferences logs({{"Debug", "HandleDraggedPaths"}});
    qsizetype allowed = 1;
    MacroPaletteItemActions::SetMayStartMoreMacrosForTesting([&] { return mTaking->fired.size() < allowed; });
    const double start = Platform::Clock::Get().EventTime();
    EXPECT_TRUE(MacroPaletteItemActions::AcceptDraggedPaths(MacroPaletteItem::ForMacro(mTaking->GetUID(), QString()),
                                                            {QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")}));
    EXPECT_EQ(mTaking->fired, QStringList{QStringLiteral("/a")});
    EXPECT_TRUE(ScopedLogPreferences::Lines().contains(QStringLiteral("HandleDraggedPaths deferring 2 paths")))
        << ScopedLogPreferences::Lines().join('\n').toStdString();
    Clock().Advance(0.1);
    EXPECT_EQ(mTaking->fired.size(), 1) << "still refused";
    allowed = 3;
    Clock().Advance(0.1);
    EXPECT_EQ(mTaking->fired, (QStringList{QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")}));
    ASSERT_EQ(mTaking->firedAt.size(), 3);
    EXPECT_NEAR(mTaking->firedAt[1] - start, 0.2, 1e-6);
    EXPECT_EQ(mTaking->firedAt[1], mTaking->firedAt[2]) << "one round takes all it may";

    // The macro is looked up each round: once it is gone the rest are dropped.
    allowed = 3;
    EXPECT_TRUE(MacroPaletteItemActions::AcceptDraggedPaths(MacroPaletteItem::ForMacro(mTaking->GetUID(), QString()),
                                                            {QStringLiteral("/d")}));
    EXPECT_EQ(mTaking->fired.size(), 3) << "refused";
    const QString uid = mTaking->GetUID();
    mTaking->UnregisterTriggers();
    mTaking.reset();
    Clock().Advance(0.2);
    EXPECT_EQ(MMacroSerializedObject::FindMacroByUID(uid), nullptr);
    mTaking = Make(QStringLiteral("Again"), {});
}

TEST_F(PaletteDrops, AMacroWithoutTheTriggerRefusesTheFiles)
{
    EXPECT_FALSE(MacroPaletteItemActions::AcceptDraggedFiles(MacroPaletteItem::ForMacro(mRefusing->GetUID(), QString())));
    EXPECT_FALSE(MacroPaletteItemActions::AcceptDraggedPaths(MacroPaletteItem::ForMacro(mRefusing->GetUID(), QString()), {QStringLiteral("/a")}));
    EXPECT_FALSE(MacroPaletteItemActions::AcceptDraggedFiles(MacroPaletteItem::ForMacro(QStringLiteral("gone"), QString())));
    EXPECT_TRUE(mRefusing->fired.isEmpty());
}

// Entries of the global palette: one per registered macro-palette trigger, named by its serial
// number.
using PaletteTriggerEntries = PaletteDrops;

TEST_F(PaletteTriggerEntries, FireTheirTriggerWithTheModifierTextAndAskTheirMacroEachTime)
{
    auto palette = Make(QStringLiteral("02)Pinned"), {QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("MacroPalette")}}});
    std::vector<MacroPaletteItem> items;
    TMacroPaletteTriggerManager::GetManager()->GetMacroPaletteItemList(items);
    ASSERT_EQ(items.size(), 1u);
    const MacroPaletteItem item = items[0];
    EXPECT_EQ(item.mKind, MacroPaletteItemKind::kTrigger);
    EXPECT_EQ(MacroPaletteItemActions::GetSortName(item), QStringLiteral("02)Pinned"));
    EXPECT_EQ(MacroPaletteItemActions::GetDisplayName(item), QStringLiteral("Pinned"));
    EXPECT_EQ(MacroPaletteItemActions::GetTrigger(item, false), QString()) << "its own palette trigger is not shown";
    EXPECT_TRUE(MacroPaletteItemActions::CanEdit(item));
    palette->SetName(QStringLiteral("Renamed"));
    EXPECT_EQ(MacroPaletteItemActions::GetDisplayName(item), QStringLiteral("Renamed")) << "asked again";

    // A click: the trigger fires with the held modifiers' glyphs, an empty text for none.
    mContent.SetMacroPaletteItemList(items);
    mContent.UpdateForListView(true);
    EXPECT_EQ(mContent.cellTitle(0), QStringLiteral("Renamed"));
    ASSERT_TRUE(mContent.FireMacroByIndex(0, kCarbonCommand | kCarbonShift, false).ok());
    Clock().Advance(0.002);
    ASSERT_TRUE(mContent.FireMacroByIndex(0, 0, false).ok());
    Clock().Advance(0.002);
    EXPECT_EQ(palette->fired, (QStringList{QStringLiteral("\u21E7\u2318"), QString(QLatin1String(""))}));
    EXPECT_FALSE(palette->fired.value(1).isNull());
    EXPECT_TRUE(palette->runs.isEmpty()) << "the trigger runs the macro, not the entry";

    // Option alone edits the trigger's macro.
    ASSERT_TRUE(mContent.FireMacroByIndex(0, kCarbonOption, true).ok());
    Clock().Advance(0.002);
    EXPECT_EQ(palette->edits, 1);

    // Once the trigger is gone the entry is "None" and fires nothing.
    palette->UnregisterTriggers();
    palette.reset();
    EXPECT_EQ(MacroPaletteItemActions::GetDisplayName(item), QStringLiteral("None"));
    EXPECT_FALSE(MacroPaletteItemActions::XFire(item, QStringLiteral("Palette"), 0));
}

TEST(PaletteEntryNames, AnApplicationLosesItsSuffixAndAGoneGroupIsNoneAndTakesNoFiles)
{
    // No such group: the name of what is gone. Groups never take dropped files.
    const MacroPaletteItem group = MacroPaletteItem::ForMacroGroup(QStringLiteral("no group"));
    EXPECT_EQ(MacroPaletteItemActions::GetDisplayName(group), QStringLiteral("None"));
    EXPECT_FALSE(MacroPaletteItemActions::AcceptDraggedFiles(group));
    EXPECT_FALSE(MacroPaletteItemActions::AcceptDraggedPaths(group, {QStringLiteral("/a")}));
    const struct
    {
        QString name, shown;
    } applications[] = {
        {QStringLiteral("Foo.app"), QStringLiteral("Foo")},
        {QStringLiteral("Helper.xpc"), QStringLiteral("Helper")},
        {QStringLiteral("01)Tool.app"), QStringLiteral("Tool")},
    };
    for (const auto& c : applications)
    {
        const QString path = TestSupport::TestRoot() + QLatin1Char('/') + c.name;
        QFile program(path);
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        MacroPaletteItem item = MacroPaletteItem::ForApplication(QVRRunningApplication());
        item.mApplication = XApplicationIdentifier(path);
        EXPECT_EQ(MacroPaletteItemActions::GetDisplayName(item), c.shown) << c.name.toStdString();
        EXPECT_FALSE(MacroPaletteItemActions::CanEdit(item));
    }
}

TEST(PaletteDroppedPaths, OnlyLocalFilesUpToTheLimit)
{
    QList<QUrl> urls{QUrl(QStringLiteral("ftp://host/f")), QUrl(QStringLiteral("not a url at all:::")), QUrl()};
    for (int i = 0; i < ThemedPaletteController::kMaximumDroppedPaths + 5; ++i)
        urls.append(QUrl::fromLocalFile(QStringLiteral("/files/%1").arg(i)));
    const QStringList paths = ThemedPaletteController::DroppedPaths(urls);
    ASSERT_EQ(paths.size(), ThemedPaletteController::kMaximumDroppedPaths);
    EXPECT_EQ(paths.first(), QStringLiteral("/files/0"));
    EXPECT_EQ(paths.last(), QStringLiteral("/files/%1").arg(ThemedPaletteController::kMaximumDroppedPaths - 1));
}
} // namespace PaletteContentCases
