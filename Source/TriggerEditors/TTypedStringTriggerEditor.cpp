#include "TriggerEditors/TTypedStringTriggerEditor.h"

#include <optional>

#include <QLineEdit>

#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/RyViewAnimation.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
const QString kClearTypedStringSequence = QStringLiteral("QV_ClearTypedStringSequence");
const QString kClearTypedStringSequenceAndNextKey = QStringLiteral("QV_ClearTypedStringSequenceAndNextKey");

// The deletes box's title with "%@" where the count goes, as the first pane's layout gave it.
// The box's own title changes with every count, so only the first title read is the format.
const QString& DeletesTitleFormat(const QVButton& box)
{
    static const QString format = [&]
    {
        const QString title = box.title();
        QVAssertText(title.contains(u"%@"), "format");
        return title;
    }();
    return format;
}
} // namespace

std::unique_ptr<TTypedStringTriggerEditor> TTypedStringTriggerEditor::New()
{
    auto pane = std::make_unique<TTypedStringTriggerEditor>();
    return LoadLayout(QStringLiteral("TTypedStringTrigger"), pane.get()) ? std::move(pane) : nullptr;
}

TTypedStringTriggerEditor::~TTypedStringTriggerEditor()
{
    QObject::disconnect(mEndEditing);
}

void TTypedStringTriggerEditor::InstallClasses()
{
    QVLayoutLoader::RegisterOwnerClass(TTypedStringTriggerEditor::staticMetaObject,
                                       [] { return new TTypedStringTriggerEditor; });
}

void TTypedStringTriggerEditor::SetupWithController(TriggerEditorRow* row)
{
    i_controller = row;
    QObject::disconnect(mEndEditing);
    if (i_typedStringTextField && i_typedStringTextField->lineEdit())
        mEndEditing = connect(i_typedStringTextField->lineEdit(), &QLineEdit::editingFinished, this,
                              [this] { typedStringDidEndEditing(); });
}

void TTypedStringTriggerEditor::entryWasRemoved()
{
    TriggerEditorBase::entryWasRemoved();
    QObject::disconnect(mEndEditing);
}

QObject* TTypedStringTriggerEditor::setFieldsForTypedString()
{
    XNotificationCenter::PostNotification(kClearTypedStringSequenceAndNextKey);
    if (!i_trigger)
    {
        QVAssertFailed("thisTrigger");
        return nullptr;
    }
    const TTypedStringTrigger& trigger = *i_trigger;
    if (i_typedStringTextField)
    {
        i_typedStringTextField->setStringValue(trigger.GetTypedString());
        i_typedStringTextField->setSupportInsertingModifiers(TTypedStringTrigger::AllowModifiersInTypedStrings());
    }
    if (i_typedStringCase)
        i_typedStringCase->selectItemWithTag(trigger.GetCase());
    if (i_typedStringDiacriticals)
        i_typedStringDiacriticals->selectItemWithTag(trigger.GetDiacriticalsMatter() ? 1 : 0);
    if (i_typedStringOnlyAfterWordBreak)
        i_typedStringOnlyAfterWordBreak->selectItemWithTag(trigger.GetOnlyAfterWordBreak() ? 1 : 0);
    if (i_typedStringSimulateDeletes)
        qvr::setIntegerWithBooleanValue(i_typedStringSimulateDeletes, trigger.GetSimulateDeletesFlag());
    updateTypedStringVisibles(trigger);
    return i_typedStringTextField;
}

void TTypedStringTriggerEditor::WillEdit()
{
    // Before the settings change: the engine must not match what was typed into the field.
    XNotificationCenter::PostNotification(kClearTypedStringSequenceAndNextKey);
}

void TTypedStringTriggerEditor::doTypedStringChanged(QObject*)
{
    EditTrigger(
        [this](TTypedStringTrigger& trigger)
        {
            const auto tagOf = [](const QVPopUpButton* popUp, qint64 fallback)
            { return popUp && popUp->selectedTag() >= 0 ? popUp->selectedTag() : fallback; };
            const qint64 caseTag = tagOf(i_typedStringCase, trigger.GetCase());
            trigger.SetSettings(
                i_typedStringTextField ? i_typedStringTextField->stringValue() : trigger.GetTypedString(),
                caseTag >= kTypedStringTriggerCaseExact && caseTag <= kTypedStringTriggerCaseMatch
                    ? TypedStringTriggerCase(caseTag)
                    : trigger.GetCase(),
                tagOf(i_typedStringOnlyAfterWordBreak, trigger.GetOnlyAfterWordBreak()) != 0,
                tagOf(i_typedStringDiacriticals, trigger.GetDiacriticalsMatter()) != 0,
                i_typedStringSimulateDeletes ? qvr::qvr_booleanControlValue(i_typedStringSimulateDeletes)
                                             : trigger.GetSimulateDeletesFlag());
            updateTypedStringVisibles(trigger);
        });
}

void TTypedStringTriggerEditor::typedStringDidEndEditing()
{
    XNotificationCenter::PostNotification(kClearTypedStringSequence);
}

void TTypedStringTriggerEditor::updateTypedStringVisibles(const TTypedStringTrigger& trigger)
{
    const bool match = trigger.GetCase() == kTypedStringTriggerCaseMatch;
    if (i_typedStringSimulateDeletes)
    {
        const QString count = match ? QStringLiteral("matching")
                                    : QString::number(TTypedStringTrigger::MatchStringDeletes(trigger.GetTypedString()));
        QString title = DeletesTitleFormat(*i_typedStringSimulateDeletes);
        i_typedStringSimulateDeletes->setTitle(title.replace(QStringLiteral("%@"), count));
    }
    RyViewAnimation::setHiddenBySliding(match, i_typedStringCaseExtra, true);
}
