// The application trigger's pane in a trigger row of the macro editor: the repeating fire types
// are offered only for one application, the repeat interval slides in and out with them, and a
// warning button follows whether the macro's group lets the trigger fire at all.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/QVWindowExtensions.h"
#include "Triggers/TApplicationTrigger.h"
#include "TriggerEditors/TApplicationTriggerEditor.h"
#include "TriggerPaneTest.h"

using TestSupport::RunMainLoopUntil;

namespace TApplicationTriggerEditorTests
{
// An application the identity can find: this test program.
XApplicationIdentifier Us()
{
    return XApplicationIdentifier(QCoreApplication::applicationFilePath());
}
XApplicationIdentifier Shell()
{
    return XApplicationIdentifier(u"/bin/sh"_qs);
}

QVariant Application(const std::optional<XApplicationIdentifier>& application, ApplicationTriggerFireType fireType,
                     int32_t repeat = 60)
{
    TApplicationTrigger trigger;
    ApplicationTarget target;
    if (application)
    {
        target.SetKind(kApplicationTargetSpecific);
        target.SetTargetApplication(*application);
    }
    trigger.SetTarget(target);
    trigger.SetFireType(fireType);
    trigger.SetRepeatTime(repeat);
    return trigger.CopyToPropertyList();
}

class ApplicationPaneTest : public TriggerPaneTest
{
protected:
    // The macros' group is available only while this program runs without being in front.
    void OpenWith(const QList<QVariantList>& triggers)
    {
        MMacroAppTarget targeting;
        targeting.SetTargetingType(kMacroAppTargetRunningNotActive);
        targeting.GetApplicationList().AppendValue(Us());
        OpenWithMacros(triggers, {{u"Targeting"_qs, targeting.CopyToPropertyList()}});
    }
    TApplicationTriggerEditor* ShowPane(int macro)
    {
        EXPECT_TRUE(Show(macro));
        return PaneOf<TApplicationTriggerEditor>(0);
    }
    // Whether each fire-type item can be chosen, by index.
    static QList<bool> Enabled(const TApplicationTriggerEditor& pane)
    {
        QList<bool> enabled;
        for (const QAction* item : pane.applicationFireType()->menu()->actions())
            enabled << item->isEnabled();
        return enabled;
    }
    int Changes() const { return int(mSaved.count(u"Trigger Change"_qs)); }
};

TEST_F(ApplicationPaneTest, RepeatingFireTypesNeedOneApplicationUnlessAlreadyChosen)
{
    OpenWith({{Application(std::nullopt, kApplicationTriggerFireActivate)},
              {Application(std::nullopt, kApplicationTriggerFireWhileRunning)},
              {Application(Shell(), kApplicationTriggerFireLaunch)}});
    const QList<bool> all{true, true, true, true, true, true, true};
    const struct
    {
        int macro;
        QList<bool> enabled;
        const char* application;
    } cases[] = {
        // Index 2 is "while running", 6 "while active"; 3 is the separator.
        {101, {true, true, false, true, true, true, false}, "Any Application"},
        {102, {true, true, true, true, true, true, false}, "Any Application"},
        {103, all, "sh"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.macro);
        TApplicationTriggerEditor* pane = ShowPane(c.macro);
        ASSERT_NE(pane, nullptr);
        EXPECT_FALSE(pane->applicationFireType()->menu()->autoenablesItems());
        EXPECT_TRUE(pane->applicationFireType()->menu()->actions()[TApplicationTriggerEditor::kSeparatorIndex]->isSeparator());
        EXPECT_EQ(Enabled(*pane), c.enabled);
        EXPECT_EQ(pane->applicationPopupMenuController()->applicationPopUpButton()->titleOfSelectedItem(),
                  QString::fromUtf8(c.application));
    }

    // Choosing an application offers both; going back to any application withdraws them.
    TApplicationTriggerEditor* pane = ShowPane(101);
    ASSERT_NE(pane, nullptr);
    pane->applicationPopupMenuSelectApplication(pane->applicationPopupMenuController(), Shell());
    EXPECT_EQ(Enabled(*pane), all);
    ASSERT_EQ(Stored<TApplicationTrigger>(101)->GetTarget().GetKind(), kApplicationTargetSpecific);
    EXPECT_TRUE(Stored<TApplicationTrigger>(101)->GetTargetApplication().StrictCompareWithSame(Shell()) == 0);
    ASSERT_TRUE(Choose(pane->applicationPopupMenuController()->applicationPopUpButton(), u"Any Application"_qs));
    EXPECT_EQ(Stored<TApplicationTrigger>(101)->GetTarget().GetKind(), kApplicationTargetFront);
    EXPECT_FALSE(Stored<TApplicationTrigger>(101)->GetTargetApplication().HasValue());
    EXPECT_EQ(Enabled(*pane), cases[0].enabled);
    EXPECT_EQ(Changes(), 2);
}

TEST_F(ApplicationPaneTest, TheRepeatIntervalSlidesWithTheRepeatingFireTypes)
{
    OpenWith({{Application(Shell(), kApplicationTriggerFireWhileActive, 90)}});
    TApplicationTriggerEditor* pane = ShowPane(101);
    ASSERT_NE(pane, nullptr);
    QVView* repeat = pane->applicationRepeat();
    const double rowHeight = Row(0)->view()->frame().height();
    EXPECT_FALSE(repeat->isHidden());
    EXPECT_EQ(pane->applicationRepeatingTimeController()->repeatTime(), 90.0);

    ASSERT_TRUE(Choose(pane->applicationFireType(), u"launches"_qs));
    EXPECT_EQ(Stored<TApplicationTrigger>(101)->GetFireType(), kApplicationTriggerFireLaunch);
    EXPECT_TRUE(repeat->isHidden());
    EXPECT_LT(Row(0)->view()->frame().height(), rowHeight) << "the row kept the room of the hidden interval";

    ASSERT_TRUE(Choose(pane->applicationFireType(), u"is active, every"_qs));
    EXPECT_EQ(Stored<TApplicationTrigger>(101)->GetFireType(), kApplicationTriggerFireWhileActive);
    EXPECT_FALSE(repeat->isHidden());
    EXPECT_EQ(Row(0)->view()->frame().height(), rowHeight);
    QVTextField* count = pane->applicationRepeatingTimeController()->text();
    EXPECT_TRUE(RunMainLoopUntil([&] { return qvr::isOrOwnsFirstResponder(count); }, 5))
        << "the focus is not in the repeat number";

    // Typed minutes are stored as whole seconds.
    QLineEdit* edit = count->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, u"2"_qs);
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(RunMainLoopUntil([&] { return Stored<TApplicationTrigger>(101)->GetRepeatTime() == 2; }, 5))
        << Stored<TApplicationTrigger>(101)->GetRepeatTime();
    ASSERT_TRUE(Choose(pane->applicationRepeatingTimeController()->unitsMenu(), u"minutes"_qs));
    EXPECT_EQ(Stored<TApplicationTrigger>(101)->GetRepeatTime(), 120);
}

TEST_F(ApplicationPaneTest, TheWarningFollowsTheGroupsTargetingAndExplainsItselfInASheet)
{
    OpenWith({{Application(Us(), kApplicationTriggerFireWhileRunning)}});
    TApplicationTriggerEditor* pane = ShowPane(101);
    ASSERT_NE(pane, nullptr);
    QVButton* warning = pane->applicationWarningButton();
    // The group is available only while the application runs in the background: only "while
    // running" can fire.
    EXPECT_TRUE(warning->isHidden());
    ASSERT_TRUE(Choose(pane->applicationFireType(), u"activates"_qs));
    EXPECT_FALSE(warning->isHidden());
    ASSERT_TRUE(Choose(pane->applicationPopupMenuController()->applicationPopUpButton(), u"Any Application"_qs));
    EXPECT_TRUE(warning->isHidden()) << "any application never warns";
    pane->applicationPopupMenuSelectApplication(pane->applicationPopupMenuController(), Us());
    EXPECT_FALSE(warning->isHidden());
    // A fresh fill looks again.
    Row(0)->setTrigger(*Stored<TApplicationTrigger>(101));
    EXPECT_FALSE(warning->isHidden());

    const int saves = Changes();
    QTest::mouseClick(warning->button(), Qt::LeftButton);
    QMessageBox* alert = pane->warningAlert();
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(RunMainLoopUntil([&] { return alert->isVisible(); }, 5));
    EXPECT_EQ(qvr::attachedSheet(mWindow->window()), alert) << "the alert is not a sheet on the pane's window";
    EXPECT_EQ(alert->text(), u"This trigger may never fire"_qs);
    EXPECT_EQ(alert->informativeText(),
              u"The Application trigger will not fire in the current macro because of its activation settings.  "
              u"Ensure the macro group is active before/after the trigger needs to fire or move this macro to a "
              u"Global Macro Group."_qs);
    ASSERT_EQ(alert->buttons().size(), 1);
    EXPECT_EQ(alert->buttons().front()->text(), u"OK"_qs);
    EXPECT_FALSE(alert->iconPixmap().isNull());
    QTest::keyClick(alert, Qt::Key_Return);
    EXPECT_TRUE(RunMainLoopUntil([&] { return !pane->warningAlert(); }, 5)) << "the sheet stayed";
    EXPECT_EQ(Changes(), saves) << "the warning changed the trigger";
}
} // namespace TApplicationTriggerEditorTests
