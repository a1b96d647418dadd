// Prompt for File: which items the open panel enables for each kind of choice and allowed
// types (read from the panel's own list as its views see it), how the parameter splits into
// extensions and type identifiers, and the action run by the executor on the test clock with
// the real panel: several files, one file, new folders made or not, cancelling, a variable
// name that fails before any panel shows, and the panel's title and folder.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTest>

#include "Actions/ActionTestSupport.h"
#include "Actions/ExecutorFixture.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Prompts/APromptForFile.h"
#include "Defines/QVVariables.h"
#include "HIFramework/EngineWindowHandling.h"
#include "LogTestSupport.h"
#include "Prompts/PromptForFileController.h"
#include "TestSupport.h"

using namespace ExecutorTest;

namespace PromptForFileTests
{
// A folder of one file of each kind the cases tell apart, a subfolder and a package.
QString MakePromptForFileFolder(const QString& name = QStringLiteral("Choose from"))
{
    const QString folder = QDir::temp().filePath(name);
    QDir().mkpath(folder + QStringLiteral("/Sub"));
    QDir().mkpath(folder + QStringLiteral("/Tool.AppDir"));
    for (const char* name : {"a.txt", "b.md", "c.png", "d.jpg", "e.pdf", "notes"})
        TestSupport::WriteFile(folder + u'/' + QString::fromLatin1(name), "x");
    return folder;
}

QFileDialog* OpenPromptForFilePanel()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* panel = qobject_cast<QFileDialog*>(widget);
            panel && panel->isVisible() && panel->objectName() == QLatin1String("PromptForFilePanel"))
            return panel;
    return nullptr;
}

// Each item of the panel's list of `folder` with whether it is enabled, once the list has
// loaded all `count` of them.
QMap<QString, bool> EnabledInPromptForFilePanel(QFileDialog* panel, const QString& folder, int count)
{
    QMap<QString, bool> items;
    QAbstractProxyModel* proxy = panel->proxyModel();
    auto* files = proxy ? qobject_cast<QFileSystemModel*>(proxy->sourceModel()) : nullptr;
    if (!files)
    {
        ADD_FAILURE() << "the panel has no file list behind a proxy";
        return items;
    }
    const auto root = [&] { return proxy->mapFromSource(files->index(folder)); };
    if (!TestSupport::RunMainLoopUntil([&] { return proxy->rowCount(root()) == count; }, 10))
    {
        ADD_FAILURE() << "the list shows " << proxy->rowCount(root()) << " items";
        return items;
    }
    for (int row = 0; row < count; ++row)
    {
        const QModelIndex index = proxy->index(row, 0, root());
        items.insert(index.data().toString(), proxy->flags(index).testFlag(Qt::ItemIsEnabled));
    }
    return items;
}

TEST(PromptForFilePanel, EnablesFoldersAlwaysAndFilesByTheirAllowedTypes)
{
    const QString folder = MakePromptForFileFolder();
    struct Case
    {
        const char* name;
        PromptForFileType type;
        const char* parameter;
        QStringList enabledFiles;
    } cases[] = {
        {"extensions and an identifier", PromptForFileType::File, "txt, .md, public.image",
         {"a.txt", "b.md", "c.png", "d.jpg"}},
        {"nothing allowed means everything", PromptForFileType::Files, "",
         {"a.txt", "b.md", "c.png", "d.jpg", "e.pdf", "notes", "Tool.AppDir"}},
        {"a semicolon does not separate", PromptForFileType::File, "PNG;pdf", {}},
        {"extensions in any letter case, spaced", PromptForFileType::File, " PNG \t pdf ", {"c.png", "e.pdf"}},
        {"a document identifier", PromptForFileType::Files, "com.adobe.pdf", {"e.pdf"}},
        {"an identifier the table does not know", PromptForFileType::File, "com.example.thing", {}},
        {"a folder: no file, whatever the types", PromptForFileType::Folder, "txt", {}},
        {"folders", PromptForFileType::Folders, "", {}},
    };
    const ScopedLogPreferences log({});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto controller = PromptForFileController::newPromptForFileController(c.type, QString(), folder,
                                                                               QString::fromUtf8(c.parameter));
        ASSERT_TRUE(controller);
        const QMap<QString, bool> items = EnabledInPromptForFilePanel(controller->panel(), folder, 8);
        ASSERT_EQ(items.size(), 8);
        // Folders stay enabled so the user can go into them; a package is not a folder.
        EXPECT_TRUE(items.value(QStringLiteral("Sub")));
        for (auto it = items.begin(); it != items.end(); ++it)
            if (it.key() != QLatin1String("Sub"))
            {
                EXPECT_EQ(it.value(), c.enabledFiles.contains(it.key())) << it.key().toStdString();
            }
        // A path where nothing is lets the user type a way there.
        EXPECT_TRUE(controller->ShouldEnablePath(folder + QStringLiteral("/missing/thing.pdf")));
        controller->ActionDestroyed();
        EXPECT_TRUE(controller->IsComplete());
        EXPECT_FALSE(controller->ResultPath());
    }
    EXPECT_EQ(ScopedLogPreferences::Lines().filter(QStringLiteral("com.example.thing")).size(), 1)
        << ScopedLogPreferences::Lines().join('\n').toStdString();
}

TEST(PromptForFilePanel, SplitsTheParameterIntoExtensionsAndTypeIdentifiers)
{
    struct Case
    {
        const char* parameter;
        std::optional<QSet<QString>> extensions;
        std::optional<QSet<QString>> identifiers;
    } cases[] = {
        {"txt, .md, public.image", QSet<QString>{"txt", "md"}, QSet<QString>{"public.image"}},
        {",, \n txt,,txt", QSet<QString>{"txt"}, std::nullopt},
        {".tar.gz ..x public.movie", std::nullopt, QSet<QString>{".tar.gz", "..x", "public.movie"}},
        {"", std::nullopt, std::nullopt},
        {" , ", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.parameter);
        auto controller = PromptForFileController::newPromptForFileController(PromptForFileType::Files, QString(),
                                                                               QString(), QString::fromUtf8(c.parameter));
        ASSERT_TRUE(controller);
        EXPECT_EQ(controller->AllowedExtensions(), c.extensions);
        EXPECT_EQ(controller->AllowedIdentifiers(), c.identifiers);
    }
    // The save panels take the parameter as the name, the folder choosers ignore it.
    for (PromptForFileType type : {PromptForFileType::Folder, PromptForFileType::NewFile})
    {
        auto controller =
            PromptForFileController::newPromptForFileController(type, QString(), QString(), QStringLiteral("txt"));
        EXPECT_FALSE(controller->AllowedExtensions());
        EXPECT_FALSE(controller->AllowedIdentifiers());
    }
}

TEST(PromptForFilePanel, TypeIdentifiersGoThroughOneTableToMimeTypes)
{
    struct Case
    {
        const char* fileName;
        const char* identifier;
        bool conforms;
    } cases[] = {
        {"photo.png", "public.image", true},   {"photo.JPG", "public.image", true},
        {"clip.mp4", "public.movie", true},    {"clip.mp4", "public.image", false},
        {"readme.md", "public.plain-text", true}, {"page.pdf", "com.adobe.pdf", true},
        {"page.pdf", "public.plain-text", false}, {"song.mp3", "public.audio", true},
        {"data", "public.image", false},       {"photo.png", "public.unknown-thing", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PromptForFileController::FileNameConformsTo(QString::fromLatin1(c.fileName),
                                                              QString::fromLatin1(c.identifier)),
                  c.conforms)
            << c.fileName << " " << c.identifier;
    EXPECT_EQ(PromptForFileController::MimeTypeForIdentifier(QStringLiteral("public.image")), QStringLiteral("image/*"));
    EXPECT_FALSE(PromptForFileController::MimeTypeForIdentifier(QStringLiteral("public.unknown-thing")));
}

TEST(PromptForFilePanel, IsQtsOwnDialogWithItsTitleAndFolderAndJoinsTheEngineWindows)
{
    const QString folder = MakePromptForFileFolder();
    EngineWindowHandling::Clear();
    {
        auto controller = PromptForFileController::newPromptForFileController(
            PromptForFileType::Files, QStringLiteral("Pick the inputs"), folder, QString());
        QFileDialog* panel = controller->panel();
        EXPECT_TRUE(panel->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(panel->windowTitle(), QStringLiteral("Pick the inputs"));
        EXPECT_EQ(panel->directory().absolutePath(), folder);
        EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFiles);
        EXPECT_EQ(panel->acceptMode(), QFileDialog::AcceptOpen);
        // Shown without a loop of its own, in the engine's window list.
        EXPECT_TRUE(panel->isVisible());
        EXPECT_NE(panel->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(EngineWindowHandling::WindowCount(), 1u);
        controller->ActionDestroyed();
        EXPECT_EQ(EngineWindowHandling::WindowCount(), 0u);
        EXPECT_FALSE(panel->isVisible());
    }

    // A location that is not an existing folder leaves the panel where Qt's own starts.
    QFileDialog bare;
    bare.setOption(QFileDialog::DontUseNativeDialog, true);
    for (const QString& location : {folder + QStringLiteral("/a.txt"), folder + QStringLiteral("/nowhere")})
    {
        auto controller =
            PromptForFileController::newPromptForFileController(PromptForFileType::NewFile, QString(), location,
                                                                QStringLiteral("Report.txt"));
        EXPECT_EQ(controller->panel()->directory().absolutePath(), bare.directory().absolutePath());
        EXPECT_EQ(controller->panel()->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_TRUE(controller->panel()->testOption(QFileDialog::DontConfirmOverwrite));
    }

    // Several folders: both views let the user pick more than one.
    auto folders = PromptForFileController::newPromptForFileController(PromptForFileType::Folders, QString(), folder,
                                                                        QString());
    EXPECT_EQ(folders->panel()->fileMode(), QFileDialog::Directory);
    int extended = 0;
    for (QAbstractItemView* view : folders->panel()->findChildren<QAbstractItemView*>())
        if (view->objectName() == QLatin1String("listView") || view->objectName() == QLatin1String("treeView"))
        {
            EXPECT_EQ(view->selectionMode(), QAbstractItemView::ExtendedSelection) << view->objectName().toStdString();
            ++extended;
        }
    EXPECT_EQ(extended, 2);
}

class PromptForFileRun : public ExecutorFixture
{
protected:
    void SetUp() override
    {
        ExecutorFixture::SetUp();
        QVVariables::Finish();
        QVVariables::Start();
        // Apart from the panel tests' folder: runs add folders and files to theirs.
        mFolder = MakePromptForFileFolder(QStringLiteral("Run in"));
    }
    void TearDown() override
    {
        if (QFileDialog* panel = OpenPromptForFilePanel())
            panel->reject();
        ExecutorFixture::TearDown();
        QVVariables::ExecutionAllFinished();
        QVVariables::Finish();
    }

    struct Outcome
    {
        QString result = QStringLiteral("(not run)");
        std::optional<QString> variable;
        bool panelShown = false;
    };

    // Runs Prompt for File with `keys` (type, parameter, variable "Chosen", the fixture folder
    // as its location unless given) and, once the panel shows, lets `choose` work it.
    Outcome RunPrompt(QVariantMap keys, const std::function<void(QFileDialog*)>& choose, bool stopOnFailure = false)
    {
        keys.insert(QStringLiteral("MacroActionType"), QStringLiteral("PromptForFile"));
        if (!keys.contains(QStringLiteral("Variable")))
            keys.insert(QStringLiteral("Variable"), QStringLiteral("Chosen"));
        if (!keys.contains(QStringLiteral("Location")))
            keys.insert(QStringLiteral("Location"), mFolder);
        auto action = Load(keys);
        action->SetStopOnFailure(stopOnFailure);
        Outcome outcome;
        auto after = NewProbe();
        after->onDo = [&outcome]
        {
            outcome.result = HExecuteActionListManager::ExecutingActionResult();
            outcome.variable =
                QVVariables::GetWithPassword(QVVariables::NullInstance(), QStringLiteral("Chosen"), QVVariables::AllowNil::Yes);
        };
        Run(ListBuilder().Add(std::move(action)).Scripted(after).Build());
        EXPECT_TRUE(TickUntil(
            [&]
            {
                TestSupport::RunPendingEvents();
                return OpenPromptForFilePanel() || !HExecuteActionListManager::IsExecuting();
            }));
        if (QFileDialog* panel = OpenPromptForFilePanel())
        {
            outcome.panelShown = true;
            choose(panel);
        }
        EXPECT_TRUE(TickUntil(
            [&]
            {
                TestSupport::RunPendingEvents();
                return !HExecuteActionListManager::IsExecuting();
            }));
        return outcome;
    }

    // Types the names into the panel's name field as the user would and presses Return.
    static void TypeNames(QFileDialog* panel, const QString& names)
    {
        auto* field = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(field);
        field->setText(names);
        QTest::keyClick(field, Qt::Key_Return);
    }

    QString mFolder;
};

TEST_F(PromptForFileRun, StoresEachChosenPathAndMakesNewFoldersOnlyWhenAsked)
{
    struct Case
    {
        const char* name;
        const char* type;
        QString typed;
        QString variable;
        bool folderMade;
    } cases[] = {
        {"three files", "Files", QStringLiteral("\"a.txt\" \"b.md\" \"c.png\""),
         mFolder + "/a.txt\n" + mFolder + "/b.md\n" + mFolder + "/c.png\n", false},
        {"one of several", "Files", QStringLiteral("\"d.jpg\""), mFolder + "/d.jpg", false},
        {"one file", "File", QStringLiteral("e.pdf"), mFolder + "/e.pdf", false},
        {"a new folder made with its parents", "NewFolderCreate", QStringLiteral("a/b/c"), mFolder + "/a/b/c", true},
        {"a new folder only named", "NewFolder", QStringLiteral("x/y"), mFolder + "/x/y", false},
        {"a new file", "NewFile", QStringLiteral("Report.txt"), mFolder + "/Report.txt", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Outcome outcome = RunPrompt({{"FileType", c.type}}, [&](QFileDialog* panel) { TypeNames(panel, c.typed); });
        EXPECT_TRUE(outcome.panelShown);
        EXPECT_EQ(outcome.result, QStringLiteral("OK"));
        EXPECT_EQ(outcome.variable, c.variable);
        EXPECT_EQ(QFileInfo(c.variable).isDir(), c.folderMade);
    }
    EXPECT_FALSE(QFileInfo::exists(mFolder + QStringLiteral("/Report.txt")));
}

TEST_F(PromptForFileRun, SeveralFoldersChosenInTheListAreEachStored)
{
    QDir().mkpath(mFolder + QStringLiteral("/Other"));
    const Outcome outcome = RunPrompt(
        {{"FileType", "Folders"}},
        [&](QFileDialog* panel)
        {
            auto* list = panel->findChild<QAbstractItemView*>(QStringLiteral("treeView"));
            ASSERT_TRUE(list);
            QAbstractItemModel* model = list->model();
            const auto listed = [&](const QString& name)
            {
                for (int row = 0; row < model->rowCount(list->rootIndex()); ++row)
                    if (model->index(row, 0, list->rootIndex()).data().toString() == name)
                        return true;
                return false;
            };
            ASSERT_TRUE(TestSupport::RunMainLoopUntil(
                [&] { return listed(QStringLiteral("Sub")) && listed(QStringLiteral("Other")); }, 10));
            // A click on one, a Ctrl-click on the other, as the user picks two.
            Qt::KeyboardModifiers modifiers = Qt::NoModifier;
            for (const QString& name : {QStringLiteral("Sub"), QStringLiteral("Other")})
                for (int row = 0; row < model->rowCount(list->rootIndex()); ++row)
                {
                    const QModelIndex index = model->index(row, 0, list->rootIndex());
                    if (index.data().toString() != name)
                        continue;
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualRect(index).center());
                    modifiers = Qt::ControlModifier;
                }
            auto* buttons = panel->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            ASSERT_TRUE(buttons && buttons->button(QDialogButtonBox::Open));
            QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
        });
    EXPECT_EQ(outcome.result, QStringLiteral("OK"));
    EXPECT_EQ(outcome.variable, mFolder + QStringLiteral("/Sub\n") + mFolder + QStringLiteral("/Other\n"));
}

TEST_F(PromptForFileRun, CancellingFailsAndStopsTheMacro)
{
    Outcome outcome = RunPrompt({{"FileType", "File"}},
                                [](QFileDialog* panel) { QTest::keyClick(panel, Qt::Key_Escape); });
    EXPECT_TRUE(outcome.panelShown);
    EXPECT_EQ(outcome.result, QStringLiteral("No file or folder selected"));
    EXPECT_EQ(outcome.variable, std::nullopt);

    // By default a failure stops the macro before its next action.
    outcome = RunPrompt({{"FileType", "Folder"}}, [](QFileDialog* panel) { panel->reject(); }, true);
    EXPECT_EQ(outcome.result, QStringLiteral("(not run)"));
}

TEST_F(PromptForFileRun, ANameThatDoesNotExistKeepsThePanelWithoutAMessageBoxOfItsOwn)
{
    struct Case
    {
        const char* type;
        const char* typed;
    } cases[] = {{"File", "missing.txt"}, {"Files", "\"missing.txt\" \"gone.txt\""}, {"Folder", "nowhere"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        bool stayed = false;
        const Outcome outcome = RunPrompt({{"FileType", c.type}},
                                          [&](QFileDialog* panel)
                                          {
                                              TypeNames(panel, QString::fromUtf8(c.typed));
                                              TestSupport::RunPendingEvents();
                                              stayed = panel->isVisible();
                                              for (QWidget* widget : QApplication::topLevelWidgets())
                                                  stayed = stayed && !(qobject_cast<QDialog*>(widget) &&
                                                                       widget != panel && widget->isVisible());
                                              panel->reject();
                                          });
        EXPECT_TRUE(outcome.panelShown);
        EXPECT_TRUE(stayed);
        EXPECT_EQ(outcome.result, QStringLiteral("No file or folder selected"));
    }
}

TEST_F(PromptForFileRun, AnInvalidVariableNameFailsBeforeAnyPanel)
{
    const Outcome outcome = RunPrompt({{"FileType", "File"}, {"Variable", "1abc"}},
                                      [](QFileDialog* panel) { panel->reject(); });
    EXPECT_FALSE(outcome.panelShown);
    EXPECT_EQ(outcome.result, QStringLiteral("Failed to set variable “1abc” (from “1abc”)"));
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QFileDialog*>(widget) && widget->isVisible());
}

TEST(PromptForFileLoading, DefaultsKeysAndDescriptions)
{
    auto fresh = HBaseAction::CreateActionOfType(HActionType::PromptForFile);
    EXPECT_EQ(fresh->CopyToPropertyList(false),
              (QVariantMap{{"MacroActionType", "PromptForFile"}, {"FileType", "File"}, {"Variable", "VarName"},
                           {"Parameter", ""}}));
    EXPECT_TRUE(fresh->ActionCanFail());
    EXPECT_TRUE(fresh->DefaultStopOnFailure());
    EXPECT_FALSE(fresh->HasTimeOut());

    struct Case
    {
        QVariantMap stored;
        PromptForFileType type;
        QString variable;
        QString description;
    } cases[] = {
        {{{"FileType", "Folders"}, {"Variable", "Where"}}, PromptForFileType::Folders, "Where", "Prompt for Folders"},
        {{{"FileType", "folders"}}, PromptForFileType::File, "VarName", "Prompt for a File"},
        {{{"FileType", qint64(3)}}, PromptForFileType::File, "VarName", "Prompt for a File"},
        {{{"FileType", "Folder"}}, PromptForFileType::Folder, "VarName", "Prompt for a Folder"},
        {{{"FileType", "NewFolderCreate"}, {"Variable", qint64(1)}}, PromptForFileType::NewFolderCreate, "VarName",
         "Prompt for and Create a New Folder"},
    };
    for (const Case& c : cases)
    {
        QVariantMap stored = c.stored;
        stored.insert(QStringLiteral("MacroActionType"), QStringLiteral("PromptForFile"));
        stored.insert(QStringLiteral("WindowTitle"), qint64(4));
        auto action = Load(stored);
        auto* prompt = dynamic_cast<APromptForFile*>(action.get());
        ASSERT_TRUE(prompt);
        EXPECT_EQ(prompt->GetFileType(), c.type);
        EXPECT_EQ(prompt->GetVariableText(), c.variable);
        EXPECT_EQ(prompt->GetWindowTitle(), QString());
        EXPECT_EQ(prompt->InternalGetActionDescriptionString(), c.description);
    }

    auto full = Load(QVariantMap{{"MacroActionType", "PromptForFile"}, {"FileType", "NewFile"}, {"Variable", "Out"},
                                 {"Parameter", "Report.txt"}, {"WindowTitle", "Save it"}, {"Location", "~/Documents"}});
    EXPECT_EQ(full->Clone()->CopyToPropertyList(), full->CopyToPropertyList());
    EXPECT_EQ(full->CopyToPropertyList(false).value("Location"), QVariant(QStringLiteral("~/Documents")));
    EXPECT_EQ(full->GetAddActionByNameExtraSearchString(),
              (QStringList{"ask", "choose", "select", "input", "file", "folder"}));
}

} // namespace PromptForFileTests
