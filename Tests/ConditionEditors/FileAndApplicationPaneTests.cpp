// The file-attribute pane (its attributes, the comparison and value of a new condition, a panel
// that takes folders) and the application pane (no front-application entry, the state kept).
#include "ConditionPaneTest.h"

#include "ConditionEditors/CApplicationConditionEditor.h"
#include "ConditionEditors/CFileAttributeConditionEditor.h"

using namespace ConditionPaneTesting;

namespace FileAndApplicationPaneTests
{
class FileAndApplicationPanes : public ConditionPaneTest
{
};

TEST_F(FileAndApplicationPanes, ANewFileAttributeConditionComparesTheModificationDate)
{
    CFileAttributeCondition attribute;
    auto* pane = Open<CFileAttributeConditionEditor>(attribute);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(mFocus, pane->pathController()->filePathTextField());
    EXPECT_EQ(pane->attributePopup()->selectedTag(), kFileAttributeModificationDate);
    EXPECT_EQ(pane->conditionTypePopup()->itemTitles(), QStringList{KindTitle(kGenericConditionGreaterThan)});
    EXPECT_EQ(pane->valueField()->stringValue(), u"NOW()-86400"_qs);
    EXPECT_FALSE(pane->valueField()->isHidden());
    EXPECT_EQ(pane->valueField()->completionFieldKind(), Completions::kFieldKindCalculation);

    // Every attribute a condition can read, none that changes tags.
    const QStringList titles = Offered(pane->attributePopup());
    EXPECT_EQ(titles.size(), 26);
    for (FileAttributeType changing :
         {kFileAttributeTagsAdd, kFileAttributeTagsToggle, kFileAttributeTagsRemove})
        EXPECT_FALSE(titles.contains(qvr::localized(u"kFileAttributeMenu"_qs +
                                                    QString::fromLatin1(kFileAttributeTypeNames[changing]))));
    ASSERT_TRUE(Choose(pane->attributePopup(), titles.value(1)));
    ASSERT_NE(Stored<CFileAttributeCondition>(), nullptr);
    EXPECT_EQ(Stored<CFileAttributeCondition>()->mAttribute, kFileAttributeFileSize);

    ASSERT_TRUE(Choose(pane->conditionTypePopup(), KindTitle(kGenericConditionIsEmpty)));
    EXPECT_TRUE(pane->valueField()->isHidden());
    EXPECT_EQ(Stored<CFileAttributeCondition>()->mValue, u"NOW()-86400"_qs);

    EXPECT_TRUE(pane->fileReferenceButtonCanChooseDirectory(pane->pathController()));
    EXPECT_TRUE(pane->fileReferenceButtonShouldShowFilename(pane->pathController(), u"/any/thing.xyz"_qs));
    Type(pane->pathController()->filePathTextField(), u"~/Documents"_qs, true);
    EXPECT_EQ(Stored<CFileAttributeCondition>()->mPath, u"~/Documents"_qs);
}

TEST_F(FileAndApplicationPanes, TheApplicationMenuOffersNoFrontApplication)
{
    CApplicationCondition application;
    application.mKind = CApplicationCondition::kHidden;
    auto* pane = Open<CApplicationConditionEditor>(application);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(mFocus, nullptr);
    EXPECT_EQ(pane->statePopup()->indexOfSelectedItem(), int(CApplicationCondition::kHidden));
    EXPECT_FALSE(
        pane->applicationPopupMenuSelectFrontApplicationName(pane->applicationController()).has_value());

    QVPopUpButton* popup = pane->applicationController()->applicationPopUpButton();
    ASSERT_NE(popup, nullptr);
    TestSupport::MenuDriver driver(popup->menu());
    popup->performClick(nullptr);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return popup->menu()->isVisible(); }));
    for (QVMenuItem* item : popup->menu()->items())
        EXPECT_NE(item->action(), QByteArray("doSelectFrontApplication:")) << item->title().toStdString();
    driver.Close();

    ASSERT_TRUE(Choose(pane->statePopup(), pane->statePopup()->itemTitles().value(0)));
    ASSERT_NE(Stored<CApplicationCondition>(), nullptr);
    EXPECT_EQ(Stored<CApplicationCondition>()->mKind, CApplicationCondition::kRunning);
    EXPECT_EQ(Stored<CApplicationCondition>()->mApplication.StrictCompareWithSame(application.mApplication),
              0);
}
} // namespace FileAndApplicationPaneTests
