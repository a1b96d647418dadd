// The open and save panels as sheets: the owner's filter greys the files it refuses and refuses
// them typed too, the chosen files come back in order, and the sheet answers OK or Cancel.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTemporaryDir>

#include "HIFramework/QVOpenPanel.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "TestSupport.h"

using TestSupport::RunMainLoopUntil;

namespace
{
void WritePanelFile(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// The flags the panel's list gives the entry named `name`, once the folder has been read.
std::optional<Qt::ItemFlags> ListedFlags(QVOpenPanel& panel, const QString& name)
{
    auto* list = panel.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    if (!list || !list->model())
        return std::nullopt;
    std::optional<Qt::ItemFlags> found;
    RunMainLoopUntil(
        [&]
        {
            QAbstractItemModel* model = list->model();
            const QModelIndex root = list->rootIndex();
            for (int row = 0; row < model->rowCount(root); ++row)
            {
                const QModelIndex index = model->index(row, 0, root);
                if (model->data(index).toString() == name)
                {
                    found = model->flags(index);
                    return true;
                }
            }
            return false;
        },
        10);
    return found;
}
} // namespace

TEST(FilePanel, TheOwnersFilterGreysFilesAndRefusesThemTyped)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    WritePanelFile(folder.filePath(QStringLiteral("take.oga")));
    WritePanelFile(folder.filePath(QStringLiteral("leave.txt")));
    QDir(folder.path()).mkdir(QStringLiteral("sub.txt"));

    QVWindow window(QRectF(100, 100, 500, 300));
    window.show();
    auto* panel = new QVOpenPanel(&window);
    panel->setShouldEnableURL([](const QString& path) { return path.endsWith(QLatin1String(".oga")); });
    panel->setDirectoryURL(folder.path());
    std::vector<int> responses;
    qvr::qvr_safeBeginSheet(&window, panel, [&](int response) { responses.push_back(response); });
    ASSERT_EQ(qvr::attachedSheet(&window), panel);

    const auto take = ListedFlags(*panel, QStringLiteral("take.oga"));
    const auto leave = ListedFlags(*panel, QStringLiteral("leave.txt"));
    const auto sub = ListedFlags(*panel, QStringLiteral("sub.txt"));
    ASSERT_TRUE(take && leave && sub);
    EXPECT_TRUE(*take & Qt::ItemIsEnabled);
    EXPECT_FALSE(*leave & Qt::ItemIsEnabled);
    EXPECT_FALSE(*leave & Qt::ItemIsSelectable);
    // Folders stay open to walk through, whatever their names.
    EXPECT_TRUE(*sub & Qt::ItemIsEnabled);

    // Typed as a user types into the open panel's name field.
    auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    name->setText(QStringLiteral("leave.txt"));
    ASSERT_EQ(panel->selectedFiles(), QStringList{folder.filePath(QStringLiteral("leave.txt"))});
    panel->accept();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(responses.empty());

    name->setText(QStringLiteral("take.oga"));
    panel->accept();
    ASSERT_TRUE(RunMainLoopUntil([&] { return !responses.empty(); }, 5));
    EXPECT_EQ(responses, std::vector<int>{QVOpenPanel::kModalResponseOK});
    ASSERT_EQ(panel->URLs().size(), 1);
    EXPECT_EQ(panel->URL().toLocalFile(), folder.filePath(QStringLiteral("take.oga")));
}

TEST(FilePanel, ModesFollowWhatMayBeChosenAndCancelAnswersCancel)
{
    struct Case
    {
        bool files, directories, multiple;
        QFileDialog::FileMode mode;
    };
    for (const Case& test : {Case{true, false, false, QFileDialog::ExistingFile},
                             Case{true, false, true, QFileDialog::ExistingFiles},
                             Case{false, true, false, QFileDialog::Directory},
                             Case{true, true, false, QFileDialog::ExistingFile}})
    {
        QVOpenPanel panel;
        panel.setCanChooseFiles(test.files);
        panel.setCanChooseDirectories(test.directories);
        panel.setAllowsMultipleSelection(test.multiple);
        EXPECT_EQ(panel.fileMode(), test.mode) << test.files << test.directories << test.multiple;
        EXPECT_TRUE(panel.testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(panel.acceptMode(), QFileDialog::AcceptOpen);
    }
    QVSavePanel save;
    EXPECT_EQ(save.acceptMode(), QFileDialog::AcceptSave);

    QVWindow window(QRectF(100, 100, 500, 300));
    window.show();
    auto* panel = new QVSavePanel(&window);
    std::vector<int> responses;
    qvr::qvr_safeBeginSheet(&window, panel, [&](int response) { responses.push_back(response); });
    panel->reject();
    ASSERT_TRUE(RunMainLoopUntil([&] { return !responses.empty(); }, 5));
    EXPECT_EQ(responses, std::vector<int>{QVSavePanel::kModalResponseCancel});
}
