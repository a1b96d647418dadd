// One keystroke in the Macros window's search field over 10,000 macros: the key reaches the
// field, the macro list is rebuilt (the visible set, the sort by name, every row's search state,
// the filtered-macro holder) and the window is drawn. The macros come from the shared generator
// (10,000 macros in its default groups), every group selected. The typed texts are prefixes of
// the generator's words, each key adding one letter. Search records are made by one search
// before the timing: the figure is a keystroke's, not the first search's.
// The peer is a bare Qt program (Peers/BareMacroSearchList.cpp): a QListView over a
// QSortFilterProxyModel of the same macros' match strings (dumped once by this program), timing
// the fixed-string filter and repaint for the same texts in a process of its own in the same
// run; its figures are reported as manual times.
//   Benchmarks/BenchMacrosWindowSearch
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include "BenchGeneratedHome.h"
#include "BenchGuiSupport.h"
#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVWindow.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "MacrosWindow/MacroGroupViewListItemController.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "Platform/Platform.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Utility/Text/StringSearchee.h"
#include "Views/ViewList.h"
#include "XCAF/XPropertyList.h"
#include "QVBuiltPaths.h"

namespace
{
constexpr int kKeys = 40;

const QStringList& TypedTexts()
{
    static const QStringList texts = []
    {
        const QStringList words =
            QStringLiteral("alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo "
                           "lima mike november")
                .split(u' ');
        QStringList typed;
        for (int i = 0; typed.size() < kKeys; ++i)
            for (int length = 2; length <= 4 && typed.size() < kKeys; ++length)
                typed.append(words.at(i % words.size()).left(length));
        return typed;
    }();
    return texts;
}

QTemporaryDir& Folder()
{
    static QTemporaryDir folder;
    return folder;
}

const QVariant& MacroFileRoot()
{
    static const QVariant root = []
    {
        const QString out = Folder().filePath(QStringLiteral("Quavrel Macros.plist"));
        QProcess generator;
        generator.start(QStringLiteral("python3"),
                        {QVMacroFileGeneratorPath(), out, QStringLiteral("--macros"), QStringLiteral("10000"),
                         QStringLiteral("--actions"), QStringLiteral("3")});
        if (!generator.waitForFinished(120000) || generator.exitCode() != 0)
            qFatal("The macro file generator failed: %s", generator.readAllStandardError().constData());
        QFile file(out);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("The generated macro file cannot be read");
        return *PlistFromData(file.readAll());
    }();
    return root;
}

bool WriteLines(const QString& path, const QStringList& lines)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(lines.join(u'\n').toUtf8() + '\n') > 0;
}

void TypeKey(QWidget* editor, const QString& letter)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, letter);
    QApplication::sendEvent(editor, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, letter);
    QApplication::sendEvent(editor, &release);
}

void BM_MacrosWindowSearchOneKey(benchmark::State& state)
{
    TTriggerManagerDomain::CreateTriggerManagers();
    {
        MMacroDomain domain;
        domain.LoadFromPropertyList(MacroFileRoot(), std::nullopt);
        // The peer's input: every macro's name and match strings, one line each.
        QStringList strings;
        MMacroDomain::DoForEveryMacro(
            [&strings](MMacroGroup*, MMacro* macro)
            {
                StringSearchee searchee;
                macro->AddMatchStrings(searchee);
                QString line = macro->GetName() + u'\t' + searchee.PlainTexts().join(u' ');
                strings.append(line.replace(u'\n', u' ').replace(u'\r', u' '));
            });
        WriteLines(Folder().filePath(QStringLiteral("match-strings.txt")), strings);
        WriteLines(Folder().filePath(QStringLiteral("typed.txt")), TypedTexts());

        QVLayoutLoader::InstallToolkitClasses();
        EditorFields::InstallClasses();
        MacrosWindowController::InstallClasses();
        MacrosWindowController* controller =
            MacrosWindowController::Create({{QStringLiteral("SplitView"), QVariantList{220.0, 560.0}},
                                            {QStringLiteral("ShowDisabledMacroGroups"), true}});
        if (!controller)
        {
            state.SkipWithError("the Macros window could not be built");
            TTriggerManagerDomain::Terminate();
            return;
        }
        QVWindow* window = controller->window();
        window->show();
        MacrosWindowController::GroupControllers groups;
        for (const auto& row : controller->groupControllers())
            if (row->macroGroup())
                groups.push_back(row);
        controller->setSelectedGroupControllers(groups);
        controller->reloadMacros(false);
        QVTextField* field = controller->searchField();
        QWidget* editor = field->textEditor();
        // The search records are made once, by the first search.
        field->setStringValue(QStringLiteral("zz"));
        controller->reloadMacros(false);
        QApplication::processEvents();
        int key = 0;
        for (auto _ : state)
        {
            state.PauseTiming();
            const QString typed = TypedTexts().at(key++ % TypedTexts().size());
            field->setStringValue(typed.left(typed.size() - 1));
            if (auto* line = qobject_cast<QLineEdit*>(editor))
                line->end(false);
            state.ResumeTiming();
            TypeKey(editor, typed.right(1));
            window->repaint();
        }
        state.counters["macros"] = double(strings.size());
        state.counters["shown"] = double(controller->macrosViewList()->visibleSubviews().size());
        delete controller;
        QApplication::processEvents();
    }
    TTriggerManagerDomain::Terminate();
}
BENCHMARK(BM_MacrosWindowSearchOneKey)->Unit(benchmark::kMillisecond)->Iterations(kKeys);

void BM_Peer_QListViewProxyFilterOneKey(benchmark::State& state)
{
    ReplayPeerTimes(state, QString::fromUtf8(QV_BARE_MACRO_SEARCH_LIST),
                    {Folder().filePath(QStringLiteral("match-strings.txt")),
                     Folder().filePath(QStringLiteral("typed.txt"))},
                    120000);
}
BENCHMARK(BM_Peer_QListViewProxyFilterOneKey)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kKeys)
    ->UseManualTime();
} // namespace

int main(int argc, char** argv)
{
    Platform::TuneAllocator();
    Platform::RecordMainThread();
    Platform::SetProcessRole(Platform::ProcessRole::Editor);
    return QVRunGuiBenchmarks(argc, argv);
}
