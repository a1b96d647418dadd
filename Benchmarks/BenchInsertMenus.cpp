// Opening the Insert Token menu with 500 variables, 50 dictionaries of 100 keys and 200 named
// clipboards (the menu built from the stores as it opens, popped up until it shows; a
// dictionary's keys are read as its submenu opens, which the peer's menu, built whole, holds),
// and one keystroke in the search field of its 500-variable submenu (the first search: the items are
// read, filtered and rebuilt). Beside the bare peer (BareInsertMenus: the same titles in plain
// QActions, filtered with QString::contains, in a process of its own). Both offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "Defines/QVVariables.h"
#include "EditorFields/MacroSelectionSearchField.h"
#include "EditorFields/MenuSearchFieldController.h"
#include "EditorFields/TokenTextEditor.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "Platform/Platform.h"

#include "BenchInsertMenusPeer.h"
#include "Utility/Tokens/QVDictionary.h"

namespace
{
QTemporaryDir* gHome = nullptr;

void FillStores()
{
    static bool filled = false;
    if (filled)
        return;
    filled = true;
    QVVariables::Start();
    for (int i = 0; i < 500; ++i)
        QVVariables::Set(QVVariables::kNullInstance, QStringLiteral("Bench Variable %1").arg(i, 3, 10, QChar(u'0')),
                         QStringLiteral("v"), QVVariables::kFromEngineUnitTest);
    for (int d = 0; d < 50; ++d)
        for (int k = 0; k < 100; ++k)
            QVDictionary::SetValue(QStringLiteral("Bench Dictionary %1").arg(d, 2, 10, QChar(u'0')),
                                   QStringLiteral("Key %1").arg(k, 3, 10, QChar(u'0')), QStringLiteral("v"));
    for (int c = 0; c < 200; ++c)
        CSClipboardDomain::InsertClipDataSet(
            CSClipboardDataSet::MakeShared(QStringLiteral("Bench Clipboard %1").arg(c, 3, 10, QChar(u'0')),
                                           QStringLiteral("BENCH-CLIP-%1").arg(c)),
            QString());
    // The writes are queued; the first read waits for them, which is not the menu's cost.
    QVDictionary::Dictionaries();
    QVVariables::List(QVVariables::kNullInstance, QVVariables::IncludeLocalVariables::Yes);
}

class Filler : public QVMenuDelegate
{
public:
    void menuNeedsUpdate(QVMenu* menu) override
    {
        menu->clear();
        TokenTextEditor::FillInsertTokenMenu(menu, &target, "doInsert:", "doHelp:");
    }
    QObject target;
};

// Every item a user can reach, submenus that fill as they open filled: the peer builds them all.
void WriteTitles(QVMenu* menu, int depth, QByteArray& out)
{
    if (menu->delegate() && depth > 0)
        menu->delegate()->menuNeedsUpdate(menu);
    for (QAction* action : menu->actions())
    {
        if (qobject_cast<MenuSearchFieldController*>(action) || action->isSeparator())
            continue;
        out += QByteArray::number(depth) + '\t' + action->text().toUtf8() + '\n';
        if (auto* submenu = qobject_cast<QVMenu*>(action->menu()))
            WriteTitles(submenu, depth + 1, out);
    }
}

void InsertTokenMenuOpens(benchmark::State& state)
{
    FillStores();
    Filler filler;
    for (auto _ : state)
    {
        // A menu of its own each round, as the peer's: taking down the last one is not opening.
        auto menu = std::make_unique<QVMenu>();
        menu->setDelegate(&filler);
        QElapsedTimer timer;
        timer.start();
        menu->popup(QPoint(100, 100));
        while (!menu->isVisible())
            QCoreApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        menu->hide();
        QCoreApplication::processEvents();
    }
}

void VariableSearchKeystroke(benchmark::State& state)
{
    FillStores();
    QVMenu menu;
    Filler filler;
    filler.menuNeedsUpdate(&menu);
    QVMenu* variables = nullptr;
    for (QVMenuItem* item : menu.items())
        if (item->title() == QStringLiteral("Variable"))
            variables = item->submenu();
    MenuSearchFieldController* controller = variables ? MenuSearchFieldController::ForMenu(variables) : nullptr;
    if (!controller)
    {
        state.SkipWithError("no variable submenu with a search field");
        return;
    }
    const QList<QAction*> original = variables->actions();
    for (auto _ : state)
    {
        state.PauseTiming();
        // Each round starts as the menu opened: items not read yet, all of them shown.
        controller->searchField()->blockSignals(true);
        controller->searchField()->clear();
        controller->searchField()->blockSignals(false);
        controller->resetMenu();
        filler.menuNeedsUpdate(&menu);
        // The last build's items and submenus go now, not in the keystroke's turn of the loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QVMenuItem* item : menu.items())
            if (item->title() == QStringLiteral("Variable"))
                variables = item->submenu();
        controller = MenuSearchFieldController::ForMenu(variables);
        variables->popup(QPoint(100, 100));
        while (!variables->isVisible())
            QCoreApplication::processEvents();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        controller->searchField()->insert(QStringLiteral("1"));
        QCoreApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        variables->hide();
        QCoreApplication::processEvents();
    }
}

void BareInsertMenus(benchmark::State& state)
{
    FillStores();
    QVMenu menu;
    Filler filler;
    filler.menuNeedsUpdate(&menu);
    QByteArray titles;
    WriteTitles(&menu, 0, titles);
    const QByteArray variables =
        QVVariables::List(QVVariables::kNullInstance, QVVariables::IncludeLocalVariables::Yes).join(u'\n').toUtf8();
    ReplayBareInsertMenus(state, *gHome, titles, variables, 20, 60000, true);
}
} // namespace

BENCHMARK(InsertTokenMenuOpens)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(VariableSearchKeystroke)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BareInsertMenus)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return QVMenuBenchmarkMain(argc, argv, gHome, [] { QVVariables::Finish(); });
}
