// The clipboard panes beyond the sweep: their pop-ups never offer the screen, the image pane
// stores the source its sub-editor reports, and the file reference pane takes a folder.
#include <gtest/gtest.h>

#include <QDir>

#include "ActionEditors/Clipboard/ASetClipboardToFileReferenceEditor.h"
#include "ActionEditors/Clipboard/ASetClipboardToImageEditor.h"
#include "ActionPaneTest.h"
#include "Actions/Clipboard/ASetClipboardToFileReference.h"
#include "Actions/Clipboard/ASetClipboardToImage.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVPopUpButton.h"
#include "UITestSupport.h"

using TestSupport::RunMainLoopUntil;

TEST(ClipboardPanes, EveryClipboardPopUpOffersBothClipboardsButNeverTheScreen)
{
    const struct
    {
        const char* fixture;
        const char* popUp;
    } cases[] = {
        {"ACopyClipboard", "sourceNamedClipboard"},
        {"ACopyClipboard", "destinationNamedClipboard"},
        {"ASetClipboardToImage", "targetNamedClipboard"},
        {"ASetClipboardToFileReference", "targetNamedClipboard"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.fixture << " " << c.popUp);
        ActionPaneTestOwner owner(ActionPaneFixture(QString::fromLatin1(c.fixture)));
        ActionPaneUnderTest built = BuildActionPane(owner);
        ASSERT_TRUE(built.pane);
        ASSERT_TRUE(TestSupport::ActivateForTest(built.window.get()));
        auto* popUp = built.pane->property(c.popUp).value<QVPopUpButton*>();
        ASSERT_NE(popUp, nullptr);
        TestSupport::MenuDriver driver(popUp->menu());
        popUp->performClick(nullptr);
        ASSERT_TRUE(RunMainLoopUntil([&] { return popUp->menu()->isVisible(); }, 5));
        QStringList titles;
        for (const TestSupport::MenuDriver::Item& item : driver.Items())
            titles << item.title;
        driver.Close();
        EXPECT_TRUE(titles.contains(u"System Clipboard"_qs)) << titles.join(u", "_qs).toStdString();
        EXPECT_TRUE(titles.contains(u"Trigger Clipboard"_qs));
        EXPECT_FALSE(titles.contains(u"Screen"_qs));
    }
}

TEST(ClipboardPanes, TheImagePaneStoresTheSourceItsSubEditorReports)
{
    ActionPaneTestOwner owner(ActionPaneFixture(u"ASetClipboardToImage"_qs));
    ActionPaneUnderTest built = BuildActionPane(owner);
    ASSERT_TRUE(built.pane);
    auto* pane = static_cast<ASetClipboardToImageEditor*>(built.pane.get());
    ActionImageSourceController* sources = pane->imageSourceController();
    ASSERT_NE(sources, nullptr);
    sources->sourceMenu()->selectItemAtIndex(int(ActionImageSourceType::TriggerClipboard));
    sources->sourceMenu()->sendAction();
    EXPECT_EQ(owner.commits, QStringList{u"Action Change"_qs});
    auto& action = static_cast<ASetClipboardToImage&>(*owner.mAction);
    EXPECT_EQ(action.GetSource().GetType(), ActionImageSourceType::TriggerClipboard);

    // Out of sight nothing is written.
    built.pane->actionDetailView()->setHidden(true);
    sources->sourceMenu()->selectItemAtIndex(int(ActionImageSourceType::SystemClipboard));
    sources->sourceMenu()->sendAction();
    EXPECT_EQ(owner.commits.size(), 1);
    EXPECT_EQ(action.GetSource().GetType(), ActionImageSourceType::TriggerClipboard);
}

TEST(ClipboardPanes, TheFileReferencePaneTakesAFolder)
{
    ActionPaneTestOwner owner(ActionPaneFixture(u"ASetClipboardToFileReference"_qs));
    ActionPaneUnderTest built = BuildActionPane(owner);
    ASSERT_TRUE(built.pane);
    auto* pane = static_cast<ASetClipboardToFileReferenceEditor*>(built.pane.get());
    ASSERT_NE(pane->pathController(), nullptr);
    EXPECT_EQ(pane->pathController()->path(), u"~/Documents/Report.pdf"_qs);
    EXPECT_TRUE(pane->fileReferenceButtonCanChooseDirectory(pane->pathController()));
    const QString folder = QDir::tempPath();
    pane->pathController()->setSelectedRealPath(folder);
    EXPECT_EQ(owner.commits, QStringList{u"Action Change"_qs});
    EXPECT_EQ(static_cast<ASetClipboardToFileReference&>(*owner.mAction).GetPath(), folder);
}
