// Every trigger type in a real trigger row: a new trigger of the type, as its factory makes it,
// shown in the macro editor gets the pane the type's table names (the generic pane where the type
// has no settings or its pane is not built yet), whose layout loads with every outlet bound and
// which fills without an assertion; each of its controls has a name for a screen reader. Every
// control of the pane is then used as a user uses it: each edit saves once, the macro holds a
// clone equal to the pane's copy, the macro file written as a binary property list reads back
// equal, and a fresh pane filled from what was read shows the same values. The same edit while the row is hidden changes and saves nothing. Another
// trigger of the same type keeps the pane; one of another type replaces it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMetaProperty>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "Descriptions/HBaseModelDescriptions.h"
#include "EditorFields/ActionOnChangeTextField.h"
#include "EditorFields/Recording/HotKeyView.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVDatePicker.h"
#include "HIFramework/QVStepper.h"
#include "HIFramework/QVMenuItem.h"
#include "LogTestSupport.h"
#include "Triggers/TGestureTrigger.h"
#include "Triggers/TMIDITrigger.h"
#include "Triggers/TTriggerFactory.h"
#include "TriggerEditors/TGenericTriggerEditor.h"
#include "TriggerEditors/TriggerEditorBase.h"
#include "TriggerPaneTest.h"
#include "XCAF/XPropertyList.h"

using TestSupport::RunMainLoopUntil;

namespace TriggerPaneSweepTests
{
// The pane of each type in type-number order; empty: the generic pane.
const char* const kPaneOfType[] = {
    "THotKeyTriggerEditor", "", "TApplicationTriggerEditor", "TTimeTriggerEditor", "TPeriodicTriggerEditor", "", "",
    "", "", "", "", "TStatusMenuTriggerEditor", "", "TTypedStringTriggerEditor", "TMIDITriggerEditor",
    "TVolumeTriggerEditor", "TUSBDeviceTriggerEditor", "TWirelessNetworkTriggerEditor", "THIDTriggerEditor", "",
    "TFocusedWindowTriggerEditor", "TFolderTriggerEditor", "", "TGestureTriggerEditor", "TRemoteTriggerEditor", "",
    "TIdleTriggerEditor", "TCronTriggerEditor", "", "", "TGroupStatusMenuTriggerEditor", "",
    "TSubroutineTriggerEditor", ""};
static_assert(std::size(kPaneOfType) == kTriggerTypeCount);
// The panes built so far; the others show the generic pane until they are.
const QStringList kBuiltPanes{
    u"THotKeyTriggerEditor"_qs,
    u"TTypedStringTriggerEditor"_qs,
    u"TUSBDeviceTriggerEditor"_qs,
    u"TVolumeTriggerEditor"_qs,
    u"TWirelessNetworkTriggerEditor"_qs,
    u"TApplicationTriggerEditor"_qs,
    u"THIDTriggerEditor"_qs,
    u"TMIDITriggerEditor"_qs,
    u"TGestureTriggerEditor"_qs,
    u"TFocusedWindowTriggerEditor"_qs,
    u"TFolderTriggerEditor"_qs,
    u"TSubroutineTriggerEditor"_qs,
    u"TRemoteTriggerEditor"_qs,
    u"TTimeTriggerEditor"_qs,
    u"TPeriodicTriggerEditor"_qs,
    u"TCronTriggerEditor"_qs,
    u"TIdleTriggerEditor"_qs,
    u"TStatusMenuTriggerEditor"_qs,
    u"TGroupStatusMenuTriggerEditor"_qs,
};

// The panes whose edits are written while they are hidden, as the clock panes' always were; the
// application pane writes its repeat interval so.
const QStringList kWritesWhileHidden{u"TTimeTriggerEditor"_qs, u"TPeriodicTriggerEditor"_qs,
                                     u"TApplicationTriggerEditor"_qs};

// Actions of controls that edit nothing: a list's own add and remove buttons (they rebuild its
// rows; the list's tests use them) and commands that act on the trigger as it stands.
const QList<QByteArray> kNotEdits{"doAdd:", "doRemove:", "doRemoteClicked:", "doRemoteCopy:",
                                   "doApplicationWarning:"};

// The layout of a pane class: "T<Stem>TriggerEditor" is built from "T<Stem>Trigger".
QString LayoutOf(const QString& paneClass)
{
    return paneClass.chopped(QStringLiteral("Editor").size());
}

std::vector<QVControl*> ControlsOf(const TriggerEditorProtocol& pane)
{
    std::vector<QVControl*> controls;
    if (pane.view())
        for (QVControl* control : pane.view()->findChildren<QVControl*>())
            if (!control->action().isEmpty() && !kNotEdits.contains(control->action()))
                controls.push_back(control);
    return controls;
}

// Whether the control shows within its pane (a control its pane hides for the trigger's kind
// keeps a choice the file need not hold).
bool ShownInPane(const QWidget* control, const QWidget* pane)
{
    for (const QWidget* widget = control; widget && widget != pane; widget = widget->parentWidget())
        if (widget->isHidden())
            return false;
    return true;
}

// What each control of a pane shows.
QStringList ShownValues(const TriggerEditorProtocol& pane)
{
    QStringList shown;
    for (const QVControl* control : ControlsOf(pane))
    {
        if (!ShownInPane(control, pane.view()))
            continue;
        QString value = control->objectValue().toString();
        if (const auto* popUp = qobject_cast<const QVPopUpButton*>(control))
            value = QString::number(popUp->selectedTag());
        else if (const auto* button = qobject_cast<const QVButton*>(control))
            value = QStringLiteral("%1 %2").arg(button->state()).arg(button->title());
        else if (const auto* key = qobject_cast<const HotKeyView*>(control))
            value = QStringLiteral("%1/%2").arg(key->keyCode()).arg(key->modifiers());
        shown << control->objectName() + u'=' + value;
    }
    return shown;
}

qsizetype AssertionsSoFar()
{
    return TestSupport::LogLines().filter(u"Assertion Failed"_qs).size();
}

class TriggerPaneSweep : public TriggerPaneTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        QDir(mChoices.path()).mkpath(u"One"_qs);
        QDir(mChoices.path()).mkpath(u"Two"_qs);
        OpenWithMacros({{}});
    }
    TriggerType Type() const { return TriggerType(GetParam()); }
    QString PaneClass() const { return QString::fromUtf8(kPaneOfType[GetParam()]); }
    TriggerEditorProtocol* Pane() const { return Row(0) ? Row(0)->triggerEditor() : nullptr; }
    // The folders a chooser's panel offers.
    QTemporaryDir mChoices;

    // The macro as the file holds it once written as a binary property list and read back.
    static std::unique_ptr<TBaseTrigger> StoredThroughTheFile(const MMacroDomain& domain)
    {
        const QVResult<QByteArray> data = PlistToData(QVariant(domain.GetPropertyList()), PlistFormat::Binary);
        if (!data)
            return nullptr;
        const QVResult<QVariant> read = PlistFromData(*data);
        if (!read)
            return nullptr;
        for (const QVariant& group : read->toMap().value(u"MacroGroups"_qs).toList())
            for (const QVariant& macro : group.toMap().value(u"Macros"_qs).toList())
                if (macro.toMap().value(u"UID"_qs) == PaneUID(101))
                {
                    const QVariantList triggers = macro.toMap().value(u"Triggers"_qs).toList();
                    return triggers.isEmpty() ? nullptr : TBaseTrigger::CreateFromPropertyList(triggers.front());
                }
        return nullptr;
    }

    // Uses `control` as a user does, once per value it can take.
    void UseAsAUser(QVControl* control, const std::function<void(const QString&)>& afterEach)
    {
        if (auto* popUp = qobject_cast<QVPopUpButton*>(control))
        {
            // From the item after the selected one round to it again, so that each choice
            // changes the selection. A pop-up that offers one item until it opens (a list of
            // sources) has no other choice to make here.
            const QStringList titles = popUp->itemTitles();
            if (titles.size() < 2)
                return;
            const int selected = std::max(popUp->indexOfSelectedItem(), 0);
            const QList<QAction*> items = popUp->menu()->actions();
            for (int step = 1; step <= titles.size(); ++step)
            {
                const qsizetype index = (selected + step) % titles.size();
                if (items[index]->isSeparator())
                    continue;
                const QString& title = titles[index];
                ASSERT_TRUE(Choose(popUp, title));
                afterEach(title);
            }
        }
        else if (auto* key = qobject_cast<KeySelectionView*>(control))
        {
            key->clearPressed();
            afterEach(u"cleared"_qs);
        }
        else if (auto* picker = qobject_cast<QVDatePicker*>(control))
        {
            mWindow->window()->makeFirstResponder(picker);
            QDateTimeEdit* edit = picker->editor();
            edit->setSelectedSection(QDateTimeEdit::MinuteSection);
            QTest::keyClick(edit, Qt::Key_Up);
            QTest::keyClick(edit, Qt::Key_Return);
            afterEach(u"stepped"_qs);
        }
        else if (auto* stepper = qobject_cast<QVStepper*>(control))
        {
            QToolButton* arrow = stepper->doubleValue() < stepper->maxValue() ? stepper->upButton() : stepper->downButton();
            QTest::mouseClick(arrow, Qt::LeftButton);
            afterEach(u"stepped"_qs);
        }
        else if (auto* field = qobject_cast<QVTextField*>(control))
        {
            mWindow->window()->makeFirstResponder(field);
            QLineEdit* edit = field->lineEdit();
            ASSERT_NE(edit, nullptr);
            // A digit: number fields take it too. A number is replaced by another one digit
            // long, so that it stays within a byte's range.
            bool number = false;
            const int value = edit->text().toInt(&number);
            if (number)
                edit->selectAll();
            else
                edit->end(false);
            QTest::keyClick(edit, number && value == 5 ? Qt::Key_4 : Qt::Key_5);
            QTest::keyClick(edit, Qt::Key_Return);
            afterEach(u"typed"_qs);
        }
        else if (auto* button = qobject_cast<QVButton*>(control))
        {
            for (int i = 0; i < 2; ++i)
            {
                QTest::mouseClick(button->button(), Qt::LeftButton);
                // A chooser's button opens its panel: the user picks one of two folders in turn.
                if (auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
                {
                    panel->setDirectory(mChoices.path());
                    auto* name = panel->findChild<QLineEdit*>(u"fileNameEdit"_qs);
                    ASSERT_NE(name, nullptr);
                    name->setText(i == 0 ? u"One"_qs : u"Two"_qs);
                    QTest::keyClick(name, Qt::Key_Return);
                    ASSERT_TRUE(RunMainLoopUntil([&] { return !panel->isVisible(); }));
                    TestSupport::RunPendingEvents();
                }
                afterEach(u"clicked"_qs);
            }
        }
        else
            ADD_FAILURE() << "the sweep cannot use a " << control->metaObject()->className();
    }
};

TEST_P(TriggerPaneSweep, EveryControlSavesOnceAndReadsBackEqual)
{
    EXPECT_EQ(TriggerEditorRegistry::PaneClassNameFor(Type()), PaneClass());
    EXPECT_EQ(TriggerEditorRegistry::CanAddMultipleTriggersOfThisType(Type()),
              TTriggerFactory::CanAddMultipleTriggersOfThisType(Type()))
        << "the editor and the model agree which types may stand twice in a macro";
    EXPECT_EQ(TriggerEditorRegistry::CanAddMultipleTriggersOfThisType(Type()), !PaneClass().isEmpty());

    // The factory's new trigger, added as the new-trigger menu adds it.
    ASSERT_TRUE(Show(101));
    const qsizetype assertions = AssertionsSoFar();
    QVMenuItem newTrigger(u"New"_qs, "doAddNewTrigger:");
    newTrigger.setTag(Type());
    mPane->doAddNewTrigger(&newTrigger);
    ASSERT_EQ(mSaved, QStringList{u"Trigger Add"_qs});
    EXPECT_EQ(AssertionsSoFar(), assertions) << "filling the pane raised an assertion";
    TriggerEditorProtocol* pane = Pane();
    ASSERT_NE(pane, nullptr);
    auto* base = dynamic_cast<TriggerEditorBase*>(pane);
    ASSERT_NE(base, nullptr);
    const QString shownClass = kBuiltPanes.contains(PaneClass()) ? PaneClass() : u"TGenericTriggerEditor"_qs;
    ASSERT_EQ(QString::fromUtf8(base->metaObject()->className()), shownClass);

    QFile layout(u":/Editor/Layouts/"_qs + LayoutOf(shownClass) + u".json"_qs);
    ASSERT_TRUE(layout.open(QIODevice::ReadOnly)) << layout.fileName().toStdString();
    EXPECT_EQ(QVLayoutLoader::Lint(LayoutOf(shownClass), layout.readAll()).join(u'\n').toStdString(), "");
    const QMetaObject* meta = base->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i)
    {
        const QMetaProperty outlet = meta->property(i);
        if (outlet.metaType().flags().testFlag(QMetaType::PointerToQObject))
        {
            EXPECT_NE(outlet.read(base).value<QObject*>(), nullptr) << "outlet " << outlet.name() << " is not bound";
        }
    }

    if (auto* generic = dynamic_cast<TGenericTriggerEditor*>(pane))
    {
        EXPECT_EQ(generic->descriptionField()->stringValue(), TBaseTriggerDescription::EditorGenericLabel(Type()));
    }

    // Each edit: one save, a clone in the macro, equal after the file, shown alike by a new pane.
    const std::vector<QVControl*> controls = ControlsOf(*pane);
    if (shownClass == u"TGenericTriggerEditor"_qs)
    {
        EXPECT_TRUE(controls.empty()) << "the generic pane has nothing to edit";
    }
    for (const QVControl* control : controls)
        EXPECT_FALSE(qvr::accessibilityTitle(control).isEmpty())
            << control->objectName().toStdString() << " has no name for a screen reader";
    int saves = 0;
    for (QVControl* control : controls)
    {
        SCOPED_TRACE(control->objectName().toStdString());
        UseAsAUser(control,
                   [&](const QString& how)
                   {
                       SCOPED_TRACE(how.toStdString());
                       ASSERT_EQ(mSaved.count(u"Trigger Change"_qs), ++saves) << "one save per edit";
                       const TTriggerList& stored = Macro(101)->GetTriggerList();
                       ASSERT_EQ(stored.size(), 1u);
                       EXPECT_NE(stored.front().get(), pane->trigger()) << "the macro holds its own clone";
                       EXPECT_EQ(stored.front()->CompareWith(*pane->trigger()), 0);
                       // A repeat in hundredths is stored in whole seconds: the pane shows
                       // more than the file keeps.
                       if (PaneClass() == u"TPeriodicTriggerEditor"_qs && how == u"hundredths"_qs)
                           return;
                       // A mouse requirement chosen before a button is read back with the
                       // lowest button: the file keeps no "no button" for it.
                       if (const auto* gesture = dynamic_cast<const TGestureTrigger*>(pane->trigger());
                           gesture && TGestureTrigger::UsesButton(gesture->GetGestureRequirement()) &&
                           gesture->GetButton() == 0)
                           return;
                       // A packet trigger compares its note number, which the file keeps only
                       // for notes and control changes.
                       if (const auto* midi = dynamic_cast<const TMIDITrigger*>(pane->trigger());
                           midi && midi->GetKind() == MIDITriggerKindType::kPacket && midi->GetNote() != 0)
                           return;
                       const std::unique_ptr<TBaseTrigger> reread = StoredThroughTheFile(*mDomain);
                       ASSERT_NE(reread, nullptr);
                       EXPECT_EQ(reread->CompareWith(*pane->trigger()), 0) << "the file reads back another trigger";
                       std::unique_ptr<TriggerEditorProtocol> fresh = TriggerEditorRegistry::Create(PaneClass());
                       fresh->setTrigger(*reread);
                       EXPECT_EQ(ShownValues(*fresh), ShownValues(*pane));
                   });
    }

    // The same edits while the row is hidden change nothing and save nothing, except in the
    // panes that write while hidden.
    Row(0)->view()->setHidden(true);
    const std::unique_ptr<TBaseTrigger> before = Macro(101)->GetTriggerList().front()->Clone();
    for (QVControl* control : controls)
    {
        if (auto* popUp = qobject_cast<QVPopUpButton*>(control))
            popUp->selectItemAtIndex((popUp->indexOfSelectedItem() + 1) % int(popUp->itemTitles().size()));
        else if (auto* button = qobject_cast<QVButton*>(control))
            button->setState(button->state() ? 0 : 1);
        else if (auto* key = qobject_cast<HotKeyView*>(control))
            key->setModifiers(0, 12);
        else if (auto* picker = qobject_cast<QVDatePicker*>(control))
            picker->setDateValue(picker->dateValue().addSecs(60));
        else if (auto* stepper = qobject_cast<QVStepper*>(control))
            stepper->setDoubleValue(stepper->doubleValue() < stepper->maxValue() ? stepper->doubleValue() + 1
                                                                                 : stepper->doubleValue() - 1);
        else if (auto* field = qobject_cast<QVTextField*>(control))
            field->setStringValue(field->stringValue() + u"hidden"_qs);
        control->sendAction();
    }
    if (kWritesWhileHidden.contains(PaneClass()))
    {
        EXPECT_GT(mSaved.count(u"Trigger Change"_qs), saves) << "a hidden clock pane wrote nothing";
        // An application trigger compares its interval only while it repeats.
        if (PaneClass() != u"TApplicationTriggerEditor"_qs)
        {
            EXPECT_NE(pane->trigger()->CompareWith(*before), 0);
        }
        EXPECT_EQ(Macro(101)->GetTriggerList().front()->CompareWith(*pane->trigger()), 0);
    }
    else
    {
        EXPECT_EQ(mSaved.count(u"Trigger Change"_qs), saves) << "a hidden row saved";
        EXPECT_EQ(Macro(101)->GetTriggerList().front()->CompareWith(*before), 0);
        EXPECT_EQ(pane->trigger()->CompareWith(*before), 0) << "a hidden row changed the pane's copy";
    }
    Row(0)->view()->setHidden(false);

    // Another trigger of the type keeps the pane; another type replaces it.
    Row(0)->setTrigger(*before);
    EXPECT_EQ(Pane(), pane);
    const QPointer<TriggerEditorBase> kept(base);
    const TriggerType other = Type() == kTriggerTypeHotKey ? kTriggerTypeTypedString : kTriggerTypeHotKey;
    const auto otherTrigger = TTriggerFactory::GetTriggerFactory(other)->CreateTrigger();
    Row(0)->setTrigger(*otherTrigger);
    EXPECT_TRUE(kept.isNull()) << "the pane of the old type stayed";
    ASSERT_NE(Pane(), nullptr);
    EXPECT_EQ(Pane()->trigger()->GetTriggerType(), other);
}

INSTANTIATE_TEST_SUITE_P(EveryTriggerType, TriggerPaneSweep, ::testing::Range(0, int(kTriggerTypeCount)),
                         [](const ::testing::TestParamInfo<int>& info)
                         {
                             return (TBaseTrigger::TypeName(TriggerType(info.param)) +
                                     QString::fromLatin1(TBaseTrigger::TimeSubtypeName(TriggerType(info.param))))
                                 .toStdString();
                         });

} // namespace TriggerPaneSweepTests
