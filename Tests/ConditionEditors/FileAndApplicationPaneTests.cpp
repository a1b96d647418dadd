// The file-attribute pane (its attributes, the comparison and value of a new condition, a panel
// that takes folders) and the application pane (no front-application entry, the state kept).
#include "ConditionPaneTest.h"

#include "ConditionEditors/CApplicationConditionEditor.h"
#include "ConditionEditors/CFileAttributeConditionEditor.h"
#include "ConditionEditors/CMacroConditionEditor.h"
#include "Macros/MMacroGroup.h"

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

namespace FileAndApplicationPaneTests
{
TEST_F(FileAndApplicationPanes, AGroupIsNeverTestedForExecuting)
{
    const QString groupUID = u"5B1A0000-0000-4000-8000-0000000000E1"_qs;
    const QString macroUID = u"5B1A0000-0000-4000-8000-0000000000E2"_qs;
    MMacroGroup group(
        QVariantMap{{u"Name"_qs, u"Tools"_qs},
                    {u"UID"_qs, groupUID},
                    {u"Macros"_qs, QVariantList{QVariantMap{{u"Name"_qs, u"M"_qs},
                                                            {u"UID"_qs, macroUID},
                                                            {u"Triggers"_qs, QVariantList{}},
                                                            {u"Actions"_qs, QVariantList{}}}}}});
    CMacroCondition macro;
    macro.mUID = macroUID;
    macro.mKind = CMacroCondition::kIsExecuting;
    auto* pane = Open<CMacroConditionEditor>(macro);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(mFocus, nullptr);
    const auto enabled = [&]
    {
        QList<bool> states;
        for (QVMenuItem* item : pane->statePopup()->menu()->items())
            states << item->isEnabled();
        return states;
    };
    const QList<bool> all{true, true, true, true, true, true};
    const QList<bool> notExecuting{true, true, true, true, false, false};
    EXPECT_EQ(enabled(), all);
    EXPECT_EQ(pane->statePopup()->indexOfSelectedItem(), int(CMacroCondition::kIsExecuting));

    pane->macroSelectionControllerSetMacroUID(groupUID);
    EXPECT_EQ(mRow.saves, 1) << "one save";
    ASSERT_NE(Stored<CMacroCondition>(), nullptr);
    EXPECT_EQ(Stored<CMacroCondition>()->mUID, groupUID);
    EXPECT_EQ(Stored<CMacroCondition>()->mKind, CMacroCondition::kIsEnabled);
    EXPECT_EQ(pane->statePopup()->indexOfSelectedItem(), int(CMacroCondition::kIsEnabled));
    EXPECT_EQ(enabled(), notExecuting);

    ASSERT_TRUE(Choose(pane->statePopup(), pane->statePopup()->itemTitles().value(2)));
    pane->macroSelectionControllerSetMacroUID(macroUID);
    EXPECT_EQ(enabled(), all);
    EXPECT_EQ(Stored<CMacroCondition>()->mKind, CMacroCondition::kIsActive) << "the kind stays";
    EXPECT_EQ(mRow.saves, 3);
}
} // namespace FileAndApplicationPaneTests
