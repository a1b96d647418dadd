// Opening the macro selection pop-up over 10,000 macros in 200 groups (the whole menu built from
// the model as it opens: 200 group submenus and the All Macros submenu of every macro, popped up
// until it shows), and one keystroke in the All Macros search (the first search: the 10,000 items
// read, filtered and rebuilt, and what it released freed), which has a target of its own. Beside
// the bare peer of the opening (BareInsertMenus: the same titles in plain QActions and submenus, in a process of its own; its
// filtering is given nothing to filter, as a plain QMenu shown while thousands of items are added
// lays itself out after each one), and a plain menu laying out the keystroke's matches once, the
// floor under the keystroke. All offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QProxyStyle>
#include <QTemporaryDir>

#include "EditorFields/MacroSelectionSearchField.h"
#include "EditorFields/MenuSearchFieldController.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVWindow.h"
#include "Macros/MMacroDomain.h"
#include "MacrosWindow/MacroSelectionController.h"
#include "Platform/Platform.h"

#include "BenchInsertMenusPeer.h"
#include "Triggers/TTriggerManagerDomain.h"

namespace
{
QTemporaryDir* gHome = nullptr;
constexpr int kGroups = 200;
constexpr int kMacrosPerGroup = 50;

QString BenchUID(int n)
{
    return QStringLiteral("BE5E1EC7-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

MMacroDomain& Domain()
{
    static MMacroDomain* domain = []
    {
        TTriggerManagerDomain::CreateTriggerManagers();
        auto* made = new MMacroDomain;
        QVariantList groups;
        for (int g = 0; g < kGroups; ++g)
        {
            QVariantList macros;
            for (int m = 0; m < kMacrosPerGroup; ++m)
            {
                const int n = g * kMacrosPerGroup + m;
                macros.append(QVariantMap{{QStringLiteral("UID"), BenchUID(100000 + n)},
                                          {QStringLiteral("Name"), QStringLiteral("Bench Macro %1").arg(n, 5, 10, QChar(u'0'))},
                                          {QStringLiteral("Actions"), QVariantList()},
                                          {QStringLiteral("Triggers"), QVariantList()}});
            }
            groups.append(QVariantMap{{QStringLiteral("UID"), BenchUID(g)},
                                      {QStringLiteral("Name"), QStringLiteral("Bench Group %1").arg(g, 3, 10, QChar(u'0'))},
                                      {QStringLiteral("IsActive"), g % 4 != 0},
                                      {QStringLiteral("Macros"), macros}});
        }
        made->LoadFromPropertyList(QVariantMap{{QStringLiteral("MacroGroups"), groups}}, std::nullopt);
        return made;
    }();
    return *domain;
}

// What the event loop does between two openings, and what processEvents() outside a loop leaves
// undone: the last rebuild's items, released with deleteLater, are freed. Left pending they pile
// up by ten thousand a round and every later pass over the posted events walks them all.
void FreeReleasedItems()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct PopUp
{
    PopUp() : window(QRectF(100, 100, 300, 60))
    {
        Domain();
        button = new MacroPopUpButton(QRectF(10, 10, 200, 24));
        window.contentView()->addSubview(button);
        selection.setButton(button);
        selection.setMacroSelectionContains(MacroSelectionContains::kMacrosAndMacroGroups);
        selection.setMacroUID(BenchUID(100000));
    }
    void Open()
    {
        button->performClick(nullptr);
        while (!button->menu()->isVisible())
            QCoreApplication::processEvents();
    }
    QVMenu* AllMacros() const
    {
        for (QVMenuItem* item : button->menu()->items())
            if (item->hasSubmenu() && MenuSearchFieldController::ForMenu(item->submenu()))
                return item->submenu();
        return nullptr;
    }
    QVWindow window;
    MacroPopUpButton* button = nullptr;
    MacroSelectionController selection;
};

void MacroSelectionMenuOpens(benchmark::State& state)
{
    PopUp popUp;
    for (auto _ : state)
    {
        QElapsedTimer timer;
        timer.start();
        popUp.Open();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        popUp.button->menu()->hide();
        QCoreApplication::processEvents();
        FreeReleasedItems();
    }
}

void AllMacrosSearchKeystroke(benchmark::State& state)
{
    PopUp popUp;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Each round as the menu opened: the items not read yet, all of them shown; the submenu
        // shows on its own, as the peer's does.
        popUp.selection.macroMenuPopupButtonWillPopUp();
        FreeReleasedItems();
        QVMenu* all = popUp.AllMacros();
        MenuSearchFieldController* controller = all ? MenuSearchFieldController::ForMenu(all) : nullptr;
        if (!controller)
        {
            state.SkipWithError("no All Macros submenu with a search field");
            return;
        }
        all->popup(QPoint(120, 120));
        while (!all->isVisible())
            QCoreApplication::processEvents();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        controller->searchField()->insert(QStringLiteral("1"));
        QCoreApplication::processEvents();
        // What the keystroke released is freed on the loop's next turn, before the next key.
        FreeReleasedItems();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        all->hide();
        QCoreApplication::processEvents();
    }
}

// The floor under that keystroke: a plain scrolling QMenu laying out once the items the search
// leaves ("1" in the names: 3,439 of the 10,000), each text measured, as the searched menu must.
class ScrollingMenuStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override
    {
        if (hint == SH_Menu_Scrollable)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

void BareMatchesLayout(benchmark::State& state)
{
    ScrollingMenuStyle style;
    QMenu menu;
    menu.setStyle(&style);
    for (int n = 0; n < kGroups * kMacrosPerGroup; ++n)
        if (const QString name = QStringLiteral("Bench Macro %1").arg(n, 5, 10, QChar(u'0')); name.contains(u'1'))
            menu.addAction(name);
    for (auto _ : state)
    {
        // An item going out marks the menu's layout stale, as a keystroke's changes do.
        delete menu.addAction(QString());
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(menu.sizeHint());
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["matches"] = double(menu.actions().size());
}

// The open menu's titles, one a line: "depth<TAB>title", a submenu's items one deeper.
void AppendTitles(const QVMenu* menu, int depth, QByteArray& out)
{
    for (const QVMenuItem* item : menu->items())
    {
        if (item->isSeparator() || item->title().isEmpty())
            continue;
        out += QByteArray::number(depth) + '\t' + item->title().toUtf8() + '\n';
        if (item->hasSubmenu())
            AppendTitles(item->submenu(), depth + 1, out);
    }
}

void BareMacroMenus(benchmark::State& state)
{
    PopUp popUp;
    popUp.Open();
    QByteArray titles;
    AppendTitles(popUp.button->menu(), 0, titles);
    popUp.button->menu()->hide();
    const QByteArray names;
    ReplayBareInsertMenus(state, *gHome, titles, names, 10, 120000, false);
}
} // namespace

BENCHMARK(MacroSelectionMenuOpens)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(AllMacrosSearchKeystroke)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BareMatchesLayout)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BareMacroMenus)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return QVMenuBenchmarkMain(argc, argv, gHome);
}
