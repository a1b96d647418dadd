// Every condition type in a condition row: a new condition of the type gets the pane its class
// names (the generic pane while that pane is not built), whose layout lints clean, binds every
// outlet, names each control for a screen reader and fills without an assertion. Every control
// is then used as a user uses it: each edit saves, the row holds a clone equal to the pane's
// copy, the condition written as a property list reads back equal, and a fresh pane filled from
// what was read shows the same. The same edits while the row is hidden save nothing.
#include "ConditionPaneTest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>

#include "ConditionEditors/CGenericConditionEditor.h"
#include "EditorFields/ActionOnChangeTextView.h"
#include "EditorFields/Recording/HotKeyView.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVStepper.h"
#include "HIFramework/QVViewExtensions.h"

using namespace ConditionPaneTesting;

namespace ConditionPaneSweepTests
{
// The panes built so far; the other types show the generic pane until theirs are.
const QStringList kBuiltPanes{
    u"CTextConditionEditor"_qs,
    u"CVariableConditionEditor"_qs,
    u"CClipboardConditionEditor"_qs,
    u"CEnvironmentVariableConditionEditor"_qs,
    u"CActionResultConditionEditor"_qs,
    u"CLocationConditionEditor"_qs,
    u"CCalculationConditionEditor"_qs,
    u"CScriptConditionEditor"_qs,
    u"CPathConditionEditor"_qs,
    u"CDiskConditionEditor"_qs,
    u"CTypedStringConditionEditor"_qs,
    u"CMouseButtonConditionEditor"_qs,
    u"CKeyConditionEditor"_qs,
    u"CUSBDeviceConditionEditor"_qs,
    u"CFileAttributeConditionEditor"_qs,
    u"CApplicationConditionEditor"_qs,
    u"CWirelessNetworkConditionEditor"_qs,
    u"CModifiersConditionEditor"_qs,
    u"CMacroConditionEditor"_qs,
};

// The controls a user edits: those with an action, the comparison pop-ups (their items carry
// the action) and text views.
std::vector<QVView*> ControlsOf(const ConditionEditorProtocol& pane)
{
    std::vector<QVView*> controls;
    for (QVView* view : pane.view()->findChildren<QVView*>())
    {
        auto* control = qobject_cast<QVControl*>(view);
        if ((control && !control->action().isEmpty()) || view->objectName() == u"conditionType"_qs ||
            view->objectName() == u"attribute"_qs || qobject_cast<ActionOnChangeTextView*>(view))
            controls.push_back(view);
    }
    return controls;
}

QStringList ShownValues(const ConditionEditorProtocol& pane)
{
    QStringList shown;
    for (const QVView* view : ControlsOf(pane))
    {
        QString value;
        if (const auto* popUp = qobject_cast<const QVPopUpButton*>(view))
            value = popUp->selectedItem() ? popUp->selectedItem()->title() : QString();
        else if (const auto* text = qobject_cast<const ActionOnChangeTextView*>(view))
            value = text->actionStringValue();
        else if (const auto* key = qobject_cast<const HotKeyView*>(view))
            value = QString::number(key->keyCode());
        else if (const auto* box = qobject_cast<const QVButton*>(view))
            value = QString::number(box->state());
        else if (const auto* control = qobject_cast<const QVControl*>(view))
            value = control->objectValue().toString();
        shown << view->objectName() + u'=' + value + (view->isHidden() ? u" hidden"_qs : QString());
    }
    return shown;
}

class ConditionPaneSweep : public ConditionPaneTest, public ::testing::WithParamInterface<int>
{
protected:
    // The folders a chooser's panel offers.
    QTemporaryDir mChoices;
    std::unique_ptr<CBaseCondition> ThroughTheFile(const CBaseCondition& condition) const
    {
        return CBaseCondition::CreateFromPropertyList(QVariant(condition.CopyToPropertyList()));
    }
    // After each edit: saved, the row's clone equal, equal after the file, shown alike afresh.
    void CheckSaved(int savesBefore)
    {
        ASSERT_GT(mRow.saves, savesBefore) << "the edit was not saved";
        ASSERT_NE(mRow.stored, nullptr);
        EXPECT_NE(mRow.stored.get(), mPane->condition()) << "the row holds its own clone";
        EXPECT_EQ(mRow.stored->CompareWith(*mPane->condition()), 0);
        const std::unique_ptr<CBaseCondition> reread = ThroughTheFile(*mPane->condition());
        ASSERT_NE(reread, nullptr);
        EXPECT_EQ(reread->CompareWith(*mPane->condition()), 0) << "the file reads back another condition";
        std::unique_ptr<ConditionEditorProtocol> fresh =
            ConditionEditorRegistry::Create(reread->ConditionEditor());
        ASSERT_NE(fresh, nullptr);
        fresh->SetupWithController(nullptr);
        fresh->setCondition(reread.get());
        EXPECT_EQ(ShownValues(*fresh), ShownValues(*mPane));
    }
    void UseAsAUser(QVView* view)
    {
        SCOPED_TRACE(view->objectName().toStdString());
        if (qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(view))
            return;
        if (auto* popUp = qobject_cast<QVPopUpButton*>(view))
        {
            const QStringList titles = Offered(popUp);
            for (const QString& title : titles)
            {
                if (popUp->selectedItem() && popUp->selectedItem()->title() == title)
                    continue;
                const int before = mRow.saves;
                ASSERT_TRUE(Choose(popUp, title));
                CheckSaved(before);
            }
        }
        else if (auto* text = qobject_cast<ActionOnChangeTextView*>(view))
        {
            const int before = mRow.saves;
            mWindow->makeFirstResponder(text);
            text->textEdit()->moveCursor(QTextCursor::End);
            QTest::keyClick(text->textEdit(), Qt::Key_5);
            CheckSaved(before);
        }
        else if (auto* key = qobject_cast<HotKeyView*>(view))
        {
            // What a recording ends with (the recording itself is the key field's own test):
            // the key taken, the action sent.
            const int before = mRow.saves;
            key->setKeyCode(key->keyCode() == 122 ? 120 : 122);
            key->sendAction();
            CheckSaved(before);
        }
        else if (auto* stepper = qobject_cast<QVStepper*>(view))
        {
            const int before = mRow.saves;
            QTest::mouseClick(stepper->upButton(), Qt::LeftButton);
            CheckSaved(before);
        }
        else if (auto* field = qobject_cast<QVTextField*>(view))
        {
            const int before = mRow.saves;
            Type(field, u"5"_qs);
            CheckSaved(before);
        }
        else if (qobject_cast<QVButton*>(view) && view->objectName() == u"fileButton"_qs)
        {
            // The script file chooser's panel offers script files only: its own tests use it;
            // the path field beside it is swept.
        }
        else if (auto* box = qobject_cast<QVButton*>(view); box && box->buttonType() == QVButton::Switch)
        {
            for (int i = 0; i < 2; ++i)
            {
                const int before = mRow.saves;
                QTest::mouseClick(box->button(), Qt::LeftButton);
                CheckSaved(before);
            }
        }
        else if (auto* button = qobject_cast<QVButton*>(view))
        {
            // A chooser's button opens its panel: the user picks a file.
            const int before = mRow.saves;
            QFile chosen(mChoices.filePath(u"one.txt"_qs));
            ASSERT_TRUE(chosen.open(QIODevice::WriteOnly));
            chosen.close();
            QTest::mouseClick(button->button(), Qt::LeftButton);
            auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(panel, nullptr) << "no panel opened";
            panel->setDirectory(mChoices.path());
            auto* name = panel->findChild<QLineEdit*>(u"fileNameEdit"_qs);
            ASSERT_NE(name, nullptr);
            name->setText(u"one.txt"_qs);
            QTest::keyClick(name, Qt::Key_Return);
            ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !panel->isVisible(); }));
            TestSupport::RunPendingEvents();
            CheckSaved(before);
        }
        else
            ADD_FAILURE() << "the sweep cannot use a " << view->metaObject()->className();
    }
};

TEST_P(ConditionPaneSweep, EveryControlSavesAndReadsBackEqual)
{
    const std::unique_ptr<CBaseCondition> condition = CBaseCondition::Create(ConditionType(GetParam()));
    ASSERT_NE(condition, nullptr);
    condition->UpdateToDefaultValues(true);
    const QString paneClass = condition->ConditionEditor();
    const QString shownClass = kBuiltPanes.contains(paneClass) ? paneClass : u"CGenericConditionEditor"_qs;
    const qsizetype assertions = AssertionsSoFar();
    ASSERT_NE(Open(*condition), nullptr);
    EXPECT_EQ(AssertionsSoFar(), assertions) << "filling the pane raised an assertion";
    auto* base = dynamic_cast<ConditionEditorBase*>(mPane.get());
    ASSERT_NE(base, nullptr);
    ASSERT_EQ(QString::fromUtf8(base->metaObject()->className()), shownClass);

    const QString layoutName = shownClass.chopped(QStringLiteral("Editor").size());
    QFile layout(u":/Editor/Layouts/"_qs + layoutName + u".json"_qs);
    ASSERT_TRUE(layout.open(QIODevice::ReadOnly)) << layout.fileName().toStdString();
    EXPECT_EQ(QVLayoutLoader::Lint(layoutName, layout.readAll()).join(u'\n').toStdString(), "");
    const QMetaObject* meta = base->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i)
    {
        if (meta->property(i).metaType().flags().testFlag(QMetaType::PointerToQObject))
        {
            EXPECT_NE(meta->property(i).read(base).value<QObject*>(), nullptr)
                << "outlet " << meta->property(i).name() << " is not bound";
        }
    }
    for (QVControl* control : mPane->view()->findChildren<QVControl*>())
    {
        if (control->focusPolicy() != Qt::NoFocus || qobject_cast<QVPopUpButton*>(control))
        {
            EXPECT_FALSE(qvr::accessibilityTitle(control).isEmpty())
                << control->objectName().toStdString() << " has no name for a screen reader";
        }
    }

    const std::vector<QVView*> controls = ControlsOf(*mPane);
    if (shownClass == u"CGenericConditionEditor"_qs)
    {
        EXPECT_TRUE(controls.empty()) << "the generic pane edits nothing";
    }
    for (QVView* view : controls)
        UseAsAUser(view);

    // Hidden, the same edits save nothing (the script text's sub-editor callbacks aside, which
    // the sweep does not reach through a control).
    const int saves = mRow.saves;
    mPane->view()->setHidden(true);
    for (QVView* view : controls)
    {
        if (auto* field = qobject_cast<QVTextField*>(view))
        {
            field->setStringValue(field->stringValue() + u"hidden"_qs);
            field->sendAction();
        }
        else if (auto* popUp = qobject_cast<QVPopUpButton*>(view); popUp && !popUp->action().isEmpty())
        {
            popUp->sendAction();
        }
    }
    EXPECT_EQ(mRow.saves, saves) << "a hidden row saved";
}

INSTANTIATE_TEST_SUITE_P(EveryConditionType, ConditionPaneSweep,
                         ::testing::Range(0, int(kConditionTypeCount)),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return ConditionTypeName(ConditionType(info.param)).toStdString(); });
} // namespace ConditionPaneSweepTests
