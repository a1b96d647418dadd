// The folder trigger's pane in a trigger row of the macro editor: the path is kept exactly as
// typed (tokens and "~" are not expanded, nothing on disk is looked at), a pop-up writes the
// path and both choices together, and the chooser offers folders alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

#include "Triggers/TFolderTrigger.h"
#include "TriggerEditors/TFolderTriggerEditor.h"
#include "TriggerPaneTest.h"

using TestSupport::RunMainLoopUntil;

namespace TFolderTriggerEditorTests
{
QVariant Folder(const QString& path)
{
    TFolderTrigger trigger;
    trigger.GetInterest().SetPath(path);
    return trigger.CopyToPropertyList();
}

class FolderPaneTest : public TriggerPaneTest
{
protected:
    void SetUp() override
    {
        OpenWithMacros({{Folder(u"~/Downloads"_qs)}});
        ASSERT_TRUE(Show(101));
        mFolder = PaneOf<TFolderTriggerEditor>(0);
        ASSERT_NE(mFolder, nullptr);
    }
    const DirectoryMonitor::Interest& Saved() const { return Stored<TFolderTrigger>(101)->GetInterest(); }
    TFolderTriggerEditor* mFolder = nullptr;
};

TEST_F(FolderPaneTest, APathIsStoredAsTypedTokensAndTildeIncluded)
{
    QLineEdit* edit = mFolder->folderPathField()->lineEdit();
    mWindow->window()->makeFirstResponder(mFolder->folderPathField());
    edit->selectAll();
    QTest::keyClicks(edit, u"~/In %x%"_qs);
    ASSERT_TRUE(RunMainLoopUntil([&] { return Saved().GetPath() == u"~/In %x%"_qs; }, 5))
        << Saved().GetPath().toStdString();
    EXPECT_TRUE(mFolder->folderFileReference()->dontProcessTokens());
    EXPECT_EQ(mFolder->folderFileReference()->actualPath(), u"~/In %x%"_qs);

    // A fresh pane shows the stored text unchanged.
    std::unique_ptr<TriggerEditorProtocol> fresh = TriggerEditorRegistry::Create(u"TFolderTriggerEditor"_qs);
    fresh->setTrigger(*Stored<TFolderTrigger>(101));
    EXPECT_EQ(dynamic_cast<TFolderTriggerEditor*>(fresh.get())->folderPathField()->stringValue(), u"~/In %x%"_qs);
}

TEST_F(FolderPaneTest, APopUpWritesThePathAndBothChoicesTogether)
{
    // Text the field holds without having sent it yet goes in with the choice.
    mFolder->folderPathField()->setStringValue(u"/srv/Drop Box"_qs);
    ASSERT_TRUE(Choose(mFolder->folderObserveType(), u"when an item is added or removed"_qs));
    EXPECT_EQ(Saved().GetPath(), u"/srv/Drop Box"_qs);
    EXPECT_EQ(Saved().mObserve, kDirectoryMonitorObserveBoth);
    EXPECT_EQ(Saved().mObserveWhen, kDirectoryMonitorObserveWhenIgnorePartial);
    ASSERT_TRUE(Choose(mFolder->folderObserveWhenType(), u"when the item has finished changing"_qs));
    EXPECT_EQ(Saved().mObserve, kDirectoryMonitorObserveBoth);
    EXPECT_EQ(Saved().mObserveWhen, kDirectoryMonitorObserveWhenWaitCompletion);
    EXPECT_EQ(mSaved.count(u"Trigger Change"_qs), 2);
}

TEST_F(FolderPaneTest, TheChooserOffersFoldersAlone)
{
    QTest::mouseClick(mFolder->folderButton()->button(), Qt::LeftButton);
    auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->fileMode(), QFileDialog::Directory);
    panel->reject();
    ASSERT_TRUE(RunMainLoopUntil([&] { return !panel->isVisible(); }, 5));
    EXPECT_EQ(mSaved.count(u"Trigger Change"_qs), 0) << "a cancelled chooser changes nothing";
}
} // namespace TFolderTriggerEditorTests
