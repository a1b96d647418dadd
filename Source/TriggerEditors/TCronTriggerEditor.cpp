#include "TriggerEditors/TCronTriggerEditor.h"

#include "HIFramework/QVLayoutLoader.h"
#include "Utility/Tokens/CronParser.h"
#include "XCAF/XErrorHandler.h"

std::unique_ptr<TCronTriggerEditor> TCronTriggerEditor::New()
{
    auto pane = std::make_unique<TCronTriggerEditor>();
    return LoadLayout(QStringLiteral("TCronTrigger"), pane.get()) ? std::move(pane) : nullptr;
}

void TCronTriggerEditor::InstallClasses()
{
    QVLayoutLoader::RegisterOwnerClass(TCronTriggerEditor::staticMetaObject, [] { return new TCronTriggerEditor; });
}

QObject* TCronTriggerEditor::setFieldsForCron()
{
    if (!i_trigger)
    {
        QVAssertFailed("thisTrigger");
        return nullptr;
    }
    if (i_cronTextField)
        i_cronTextField->setStringValue(i_trigger->GetCronText());
    updateCron();
    return i_cronTextField;
}

void TCronTriggerEditor::doCronChanged(QObject*)
{
    if (!i_cronTextField)
        return;
    EditTrigger(
        [this](TCronTrigger& trigger)
        {
            trigger.SetCronText(i_cronTextField->stringValue());
            updateCron();
        });
}

void TCronTriggerEditor::updateCron()
{
    if (!i_cronTextField || !i_cronDescriptionTextField)
        return;
    CronParser::Entry entry;
    // A pasted text of any length is kept, but describing it stops at a bound.
    const QString text = i_cronTextField->stringValue().left(kDescribedLength);
    const std::optional<QString> error = CronParser::ParseString(text, entry);
    i_cronDescriptionTextField->setStringValue(error ? *error : CronParser::DisplayEntryValue(entry));
}
