// The file buttons beside path fields: Alt-click reveals, a click opens a panel as a sheet on the
// folder and name the field names, the owner's filter decides what the panel and a drop take,
// and the stored form of a chosen file. Panels are driven through their own dialog.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMimeData>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QUrl>

#include "Defines/QVFileTypes.h"
#include "EditorFields/ActionOnChangeTextField.h"
#include "EditorFields/Files/FileAttributesEditor.h"
#include "EditorFields/Files/FileReferenceButton.h"
#include "EditorFields/Files/FileReferenceButtonController.h"
#include "EditorFields/Files/FileReferenceSaveButtonController.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVWindow.h"
#include "Platform/Platform.h"
#include "TestSupport.h"
#include "EditorKit/TutorialHiliteView.h"
#include "UITestSupport.h"
#include "XCAF/XAlias.h"
#include "XCAF/XErrorHandler.h"

namespace FileButtonTest
{
// An owner of both kinds of controller: it records the paths it is given and answers with the
// filter and folder setting a test gives it.
class PathOwner : public QObject, public FileReferenceButtonDelegate, public FileReferenceSaveButtonDelegate
{
public:
    void fileReferenceButtonSetPath(FileReferenceButtonController*, const QString& path) override
    {
        paths << path;
    }
    void fileReferenceButtonSetPath(FileReferenceSaveButtonController*, const QString& path) override
    {
        paths << path;
    }
    bool fileReferenceButtonCanChooseDirectory(FileReferenceButtonController*) override { return folders; }
    bool fileReferenceButtonShouldShowFilename(FileReferenceButtonController*, const QString& path) override
    {
        return filter(path);
    }

    QStringList paths;
    bool folders = false;
    bool (*filter)(const QString&) = &QVFileTypes::ShouldShowFileOrPackage;
};

// A file manager of the test's own on the private bus: records the items it is asked to show.
class ShowItemsRecorder : public QDBusVirtualObject
{
public:
    QString introspect(const QString&) const override { return QString(); }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != QLatin1String("ShowItems"))
            return false;
        shown << message.arguments().value(0).toStringList();
        connection.send(message.createReply());
        return true;
    }
    QStringList shown;
};

bool MakeFile(const QString& path, bool executable)
{
    return TestSupport::WriteFile(path, "#!/bin/sh\necho hi\n") &&
           ::chmod(QFile::encodeName(path).constData(), executable ? 0700 : 0600) == 0;
}

class FileButtons : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QVWindow>(QRectF(100, 100, 360, 120));
        field = new ActionOnChangeTextField(QRectF(20, 60, 260, 24));
        field->setCompletionFieldKind(Completions::kFieldKindTokenPath);
        button = new FileReferenceButton(QRectF(290, 56, 50, 32));
        button->setTitle(QStringLiteral("…"));
        button->awakeFromNib();
        window->contentView()->addSubview(field);
        window->contentView()->addSubview(button);
        root = QDir::homePath() + QStringLiteral("/Files");
        ASSERT_TRUE(QDir().mkpath(root + "/Folder"));
    }
    void TearDown() override
    {
        opener.reset();
        saver.reset();
        window.reset();
    }

    void MakeOpenController(bool dontProcessTokens = false)
    {
        opener = std::make_unique<FileReferenceButtonController>(&owner, field, button, dontProcessTokens);
    }
    void MakeSaveController()
    {
        saver = std::make_unique<FileReferenceSaveButtonController>(&owner, field, button);
    }

    // Clicks the button as the user does, with Alt held or not.
    void Click(bool alt)
    {
        QTest::mouseClick(button->button(), Qt::LeftButton, alt ? Qt::AltModifier : Qt::NoModifier);
        TestSupport::RunPendingEvents();
    }

    // A drag of `urls` over the button, then a drop: whether the button highlighted during it and
    // took the drop.
    struct DragResult
    {
        bool highlighted = false;
        bool accepted = false;
    };
    DragResult DragAndDrop(const QList<QUrl>& urls)
    {
        QMimeData data;
        data.setUrls(urls);
        const QPoint centre = button->rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(button, &enter);
        DragResult result;
        result.highlighted = button->highlighted();
        QDropEvent drop(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(button, &drop);
        result.accepted = drop.isAccepted();
        EXPECT_FALSE(button->highlighted()) << "a drop leaves no highlight";
        return result;
    }

    std::unique_ptr<QVWindow> window;
    ActionOnChangeTextField* field = nullptr;
    FileReferenceButton* button = nullptr;
    PathOwner owner;
    std::unique_ptr<FileReferenceButtonController> opener;
    std::unique_ptr<FileReferenceSaveButtonController> saver;
    QString root;
};

TEST_F(FileButtons, AltClickRevealsTheResolvedPathAndTheFieldKeepsItsTokens)
{
    QV_REQUIRE_PRIVATE_BUS();
    QDBusConnection bus = QDBusConnection::sessionBus();
    ShowItemsRecorder manager;
    ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    ASSERT_TRUE(QDir().mkpath(QDir::homePath() + "/My Files"));
    const QString revealed = QDir::homePath() + "/My Files/x";
    ASSERT_TRUE(MakeFile(revealed, false));
    ASSERT_TRUE(TestSupport::ActivateForTest(window.get()));

    for (const bool save : {false, true})
    {
        SCOPED_TRACE(save ? "save button" : "open button");
        manager.shown.clear();
        save ? MakeSaveController() : MakeOpenController();
        FileReferenceControllerProtocol& controller =
            save ? static_cast<FileReferenceControllerProtocol&>(*saver) : *opener;
        controller.setPath(QStringLiteral("~/My%Space%Files/x"));
        Click(true);
        EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return !manager.shown.isEmpty(); }));
        EXPECT_EQ(manager.shown, QStringList{QUrl::fromLocalFile(revealed).toString(QUrl::FullyEncoded)});
        EXPECT_EQ(controller.path(), QStringLiteral("~/My%Space%Files/x"));
        EXPECT_TRUE(owner.paths.isEmpty());
        EXPECT_FALSE(opener && opener->panel());
        EXPECT_FALSE(saver && saver->panel());
    }
    bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
}

TEST_F(FileButtons, APanelOpensOnTheFolderAndNameOfTheTextEvenForAMissingFile)
{
    ASSERT_TRUE(TestSupport::ActivateForTest(window.get()));
    MakeOpenController();
    struct Case
    {
        QString text;
        QString folder;
        QString name;
    } cases[] = {
        // The text names no file: the literal text is where the panel starts.
        {root + "/Folder/missing.txt", root + "/Folder", "missing.txt"},
        {"~/Files/Folder", root, "Folder"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text.toStdString());
        opener->setPath(c.text);
        Click(false);
        QVOpenPanel* panel = opener->panel();
        ASSERT_TRUE(panel);
        EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return panel->isVisible(); }));
        EXPECT_EQ(panel->parentWidget(), window.get()) << "a sheet on the field's window";
        EXPECT_TRUE(panel->isModal());
        EXPECT_EQ(panel->directory().absolutePath(), c.folder);
        EXPECT_EQ(panel->nameFieldStringValue(), c.name);
        panel->reject();
        TestSupport::RunPendingEvents();
        EXPECT_FALSE(opener->panel());
        EXPECT_EQ(opener->path(), c.text) << "a cancelled panel changes nothing";
    }
    EXPECT_TRUE(owner.paths.isEmpty());
}

TEST_F(FileButtons, ThePanelOffersOnlyWhatTheOwnersFilterTakes)
{
    ASSERT_TRUE(MakeFile(root + "/Folder/plain.sh", false));
    ASSERT_TRUE(MakeFile(root + "/Folder/tool", true));
    ASSERT_TRUE(TestSupport::ActivateForTest(window.get()));
    owner.filter = &QVFileTypes::ShouldShowShellScriptFilename;
    MakeOpenController();
    // Missing names and folders always, so the user can move through folders.
    EXPECT_TRUE(opener->panelShouldEnableURL(root + "/Folder/none"));
    EXPECT_TRUE(opener->panelShouldEnableURL(root + "/Folder"));
    opener->setPath(root + "/Folder/tool");
    Click(false);
    QVOpenPanel* panel = opener->panel();
    ASSERT_TRUE(panel);
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(panel->proxyModel());
    ASSERT_TRUE(proxy);
    auto* files = qobject_cast<QFileSystemModel*>(proxy->sourceModel());
    ASSERT_TRUE(files);
    const auto enabled = [&](const QString& name) -> std::optional<bool>
    {
        const QModelIndex index = proxy->mapFromSource(files->index(root + "/Folder/" + name));
        if (!index.isValid())
            return std::nullopt;
        return bool(proxy->flags(index) & Qt::ItemIsEnabled);
    };
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return enabled("plain.sh") && enabled("tool"); }));
    EXPECT_EQ(enabled("plain.sh"), false) << "a shell script without the executable bit";
    EXPECT_EQ(enabled("tool"), true) << "an executable shell script without extension";
    panel->reject();
    TestSupport::RunPendingEvents();
}

TEST_F(FileButtons, AChosenFileIsStoredResolvedAndAbbreviated)
{
    ASSERT_TRUE(TestSupport::ActivateForTest(window.get()));
    const QString chosen = root + "/Folder/50% done.txt";
    ASSERT_TRUE(MakeFile(chosen, false));
    struct Case
    {
        bool save;
        bool dontProcessTokens;
        QString stored;
    } cases[] = {
        {false, true, "~/Files/Folder/50% done.txt"},
        // Quoted, so that expanding the stored text gives the path back.
        {true, false, root + "/Folder/50%% done.txt"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored.toStdString());
        owner.paths.clear();
        opener.reset();
        saver.reset();
        c.save ? MakeSaveController() : MakeOpenController(c.dontProcessTokens);
        field->setStringValue(QString());
        Click(false);
        QFileDialog* panel = c.save ? static_cast<QFileDialog*>(saver->panel()) : opener->panel();
        ASSERT_TRUE(panel);
        EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return panel->isVisible(); }));
        if (c.save)
            EXPECT_EQ(saver->panel()->nameFieldStringValue(), QStringLiteral("Untitled"));
        // As the user does: moves to the folder, types the name and confirms.
        panel->setDirectory(root + "/Folder");
        auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        name->setText(QFileInfo(chosen).fileName());
        QTest::keyClick(name, Qt::Key_Return);
        EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return !panel->isVisible(); }));
        if (panel->isVisible())
            panel->reject();
        TestSupport::RunPendingEvents();
        EXPECT_EQ(field->stringValue(), c.stored);
        EXPECT_EQ(owner.paths, QStringList{c.stored});
    }
}

// The tutorial's rings are told of each panel: hidden from the click until the panel has gone,
// confirmed or cancelled, for both kinds of button.
TEST_F(FileButtons, ThePanelHidesTheTutorialRingsWhileItIsShown)
{
    ASSERT_TRUE(TestSupport::ActivateForTest(window.get()));
    for (const bool save : {false, true})
        for (const bool confirm : {false, true})
        {
            SCOPED_TRACE(testing::Message() << (save ? "save" : "open") << (confirm ? " confirmed" : " cancelled"));
            opener.reset();
            saver.reset();
            save ? MakeSaveController() : MakeOpenController();
            // The open panel confirms a file that is there; the save panel a name that is not, so
            // that it asks nothing more.
            ASSERT_TRUE(MakeFile(root + "/Folder/ring.txt", false));
            field->setStringValue(root + (save ? "/Folder/new ring.txt" : "/Folder/ring.txt"));
            ASSERT_EQ(TutorialHiliteView::PanelsDisplayed(), 0);
            Click(false);
            QFileDialog* panel = save ? static_cast<QFileDialog*>(saver->panel()) : opener->panel();
            ASSERT_TRUE(panel);
            EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return panel->isVisible(); }));
            EXPECT_EQ(TutorialHiliteView::PanelsDisplayed(), 1);
            // A second click while the panel is up opens nothing, and counts nothing.
            Click(false);
            EXPECT_EQ(TutorialHiliteView::PanelsDisplayed(), 1);
            confirm ? static_cast<QDialog*>(panel)->accept() : panel->reject();
            EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return !panel->isVisible(); }));
            TestSupport::RunPendingEvents();
            EXPECT_EQ(TutorialHiliteView::PanelsDisplayed(), 0);
        }
}

TEST_F(FileButtons, WithoutAWindowThePanelIsNotShownAndNothingChanges)
{
    MakeOpenController();
    window->contentView()->removeFromSuperview();
    // The editor's alerts reach the user; the engine's only beep.
    Platform::SetProcessRole(Platform::ProcessRole::Editor);
    QStringList alerts;
    XErrorHandler::SetEditorAlertHook([&](const QString& title, const QString& text)
                                      { alerts << title + text; });
    auto* orphanField = new ActionOnChangeTextField(QRectF(0, 0, 100, 20));
    orphanField->setCompletionFieldKind(Completions::kFieldKindPath);
    FileReferenceButtonController orphan(&owner, orphanField, button);
    orphan.setPath(QStringLiteral("/tmp"));
    orphan.doFileAction(nullptr);
    EXPECT_FALSE(orphan.panel());
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return !alerts.isEmpty(); }));
    EXPECT_TRUE(alerts.join("|").contains(QStringLiteral("No available window for modal sheet open dialog")))
        << alerts.join("|").toStdString();
    EXPECT_TRUE(owner.paths.isEmpty());
    // The panel that never showed leaves the tutorial's rings shown.
    EXPECT_EQ(TutorialHiliteView::PanelsDisplayed(), 0);
    XErrorHandler::SetEditorAlertHook(nullptr);
    Platform::SetProcessRole(Platform::ProcessRole::Engine);
    delete orphanField;
}

TEST_F(FileButtons, ADropIsTakenOnlyWhenTheOwnerWouldChooseIt)
{
    MakeOpenController();
    ASSERT_TRUE(MakeFile(root + "/Folder/notes.txt", false));
    button->button()->setAccessibleName(QStringLiteral("Choose a script"));
    struct Case
    {
        const char* what;
        QList<QUrl> urls;
        bool folders;
        bool taken;
    } cases[] = {
        {"a folder, owner refuses folders", {QUrl::fromLocalFile(root + "/Folder")}, false, false},
        {"a folder, owner allows folders", {QUrl::fromLocalFile(root + "/Folder")}, true, true},
        {"a file the owner takes", {QUrl::fromLocalFile(root + "/Folder/notes.txt")}, false, true},
        {"a remote URL", {QUrl("https://example.com/notes.txt")}, true, false},
        {"two files",
         {QUrl::fromLocalFile(root + "/Folder"), QUrl::fromLocalFile(root + "/Folder/notes.txt")},
         true,
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        owner.paths.clear();
        owner.folders = c.folders;
        field->setStringValue(QStringLiteral("before"));
        const DragResult result = DragAndDrop(c.urls);
        EXPECT_EQ(result.highlighted, c.taken);
        EXPECT_EQ(result.accepted, c.taken);
        EXPECT_EQ(owner.paths.size(), c.taken ? 1 : 0);
        if (c.taken)
            EXPECT_EQ(field->stringValue(), XAlias::AbbreviateWithTilde(c.urls.first().toLocalFile()));
        else
            EXPECT_EQ(field->stringValue(), QStringLiteral("before"));
    }
    EXPECT_EQ(button->title(), QStringLiteral("…")) << "the layout's title is back after each drag";
    EXPECT_EQ(button->button()->accessibleName(), QStringLiteral("Choose a script"))
        << "a screen reader hears the button's own name again after the plus";
}

TEST(FileAttributeMenu, ListsTheGivenTypesInOrderAndSelectsTheCurrentOne)
{
    QVPopUpButton popup(QRectF(0, 0, 200, 26));
    popup.addItemWithTitle(QStringLiteral("stale"));
    QObject receiver;
    const std::vector<FileAttributeType> types = {kFileAttributeName, kFileAttributeFileSize,
                                                  kFileAttributeTags};
    FileAttributesEditor::FillFileAttributeTypeMenu(&popup, &receiver, kFileAttributeFileSize, types);
    const QList<QVMenuItem*> items = popup.menu()->items();
    ASSERT_EQ(items.size(), 3);
    const char* titles[] = {"Name", "File Size", "Tags"};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(items[i]->title(), QString::fromUtf8(titles[i]));
        EXPECT_EQ(items[i]->tag(), types[size_t(i)]);
        EXPECT_EQ(items[i]->action(), QByteArray("doSelectFileAttributeType:"));
        EXPECT_EQ(items[i]->target(), &receiver);
        EXPECT_TRUE(items[i]->isEnabled());
    }
    EXPECT_FALSE(popup.menu()->autoenablesItems());
    EXPECT_EQ(popup.indexOfSelectedItem(), 1);
    FileAttributesEditor::FillFileAttributeTypeMenu(&popup, &receiver, kFileAttributeComment, types);
    EXPECT_EQ(popup.indexOfSelectedItem(), -1) << "a current type that is not listed selects nothing";
}
} // namespace FileButtonTest
