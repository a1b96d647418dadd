// Prompt for File's panel on a folder of files, some of which the allowed types leave out, built
// as the engine builds it so it can be looked at as a user sees it; and its drawing rule: the
// items left out stay in the list, their names drawn in the disabled text colour.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTreeView>

#include "Prompts/PromptForFileController.h"
#include "ScreenRegistry.h"
#include "TestSupport.h"

namespace
{
struct FilePanelScreen
{
    std::unique_ptr<QWidget> window;
    QPointer<QTreeView> list;
    QString folder;
};

// The screens own the panels; their controllers stay for the process, so the panels keep
// asking them which items to enable.
std::vector<std::unique_ptr<PromptForFileController>>& KeptFilePanelControllers()
{
    static std::vector<std::unique_ptr<PromptForFileController>> kept;
    return kept;
}

FilePanelScreen BuildFilePanelScreen()
{
    FilePanelScreen screen;
    screen.folder = QDir::temp().filePath(QStringLiteral("Reports"));
    QDir().mkpath(screen.folder + QStringLiteral("/Archive"));
    for (const char* name : {"Summary.txt", "Notes.md", "Chart.png", "Invoice.pdf", "Budget.ods"})
        TestSupport::WriteFile(screen.folder + u'/' + QString::fromLatin1(name), "x");
    auto controller = PromptForFileController::newPromptForFileController(
        PromptForFileType::Files, QStringLiteral("Choose the reports"), screen.folder,
        QStringLiteral("txt, .md, public.image"));
    if (!controller)
    {
        screen.window = std::make_unique<QWidget>();
        return screen;
    }
    QFileDialog* panel = controller->panel();
    panel->resize(640, 400);
    screen.list = panel->findChild<QTreeView*>(QStringLiteral("treeView"));
    QAbstractProxyModel* proxy = panel->proxyModel();
    auto* files = qobject_cast<QFileSystemModel*>(proxy->sourceModel());
    TestSupport::RunMainLoopUntil(
        [&] { return proxy->rowCount(proxy->mapFromSource(files->index(screen.folder))) == 6; }, 10);
    screen.window.reset(panel);
    KeptFilePanelControllers().push_back(std::move(controller));
    return screen;
}

// The darkest colour drawn in the name column of the row named `name`.
QColor DarkestInFilePanelRow(const QImage& image, const FilePanelScreen& screen, const QString& name)
{
    const QAbstractItemModel* model = screen.list->model();
    const QModelIndex root = screen.list->rootIndex();
    for (int row = 0; row < model->rowCount(root); ++row)
    {
        const QModelIndex index = model->index(row, 0, root);
        if (index.data().toString() != name)
            continue;
        const QRect rect = screen.list->visualRect(index).translated(
            screen.list->viewport()->mapTo(screen.window.get(), QPoint(0, 0)));
        QColor darkest = Qt::white;
        // Past the icon, where the name is drawn.
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left() + 24; x <= rect.right(); ++x)
                if (image.rect().contains(x, y) && image.pixelColor(x, y).lightness() < darkest.lightness())
                    darkest = image.pixelColor(x, y);
        return darkest;
    }
    ADD_FAILURE() << "no row " << name.toStdString();
    return {};
}
} // namespace

QV_REGISTER_SCREEN(PromptForFilePanel, "PromptForFilePanel")
{
    return BuildFilePanelScreen().window;
}

TEST(FilePanelScreens, ItemsLeftOutAreDrawnInTheDisabledTextColour)
{
    const FilePanelScreen screen = BuildFilePanelScreen();
    ASSERT_TRUE(screen.list);
    const QImage image = screen.window->grab().toImage();
    const QColor disabled = screen.list->palette().color(QPalette::Disabled, QPalette::Text);
    const QColor enabled = screen.list->palette().color(QPalette::Active, QPalette::Text);
    ASSERT_NE(disabled, enabled);
    for (const char* name : {"Invoice.pdf", "Budget.ods"})
        EXPECT_EQ(DarkestInFilePanelRow(image, screen, QString::fromLatin1(name)), disabled) << name;
    for (const char* name : {"Summary.txt", "Notes.md", "Chart.png", "Archive"})
        EXPECT_EQ(DarkestInFilePanelRow(image, screen, QString::fromLatin1(name)), enabled) << name;
}
