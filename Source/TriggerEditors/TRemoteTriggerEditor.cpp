#include "TriggerEditors/TRemoteTriggerEditor.h"

#include "Defines/QVOpen.h"
#include "Defines/QVPreferences.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVViewExtensions.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"
#include "Utility/Colors/NamedColors.h"
#include "XCAF/XErrorHandler.h"

std::unique_ptr<TRemoteTriggerEditor> TRemoteTriggerEditor::New()
{
    auto pane = std::make_unique<TRemoteTriggerEditor>();
    if (!LoadLayout(QStringLiteral("TRemoteTrigger"), pane.get()))
        return nullptr;
    if (pane->i_remoteURLTextField)
        pane->i_remoteURLTextField->setTextColor(NamedColors::link().Resolve());
    return pane;
}

void TRemoteTriggerEditor::InstallClasses()
{
    QVLayoutLoader::RegisterOwnerClass(TRemoteTriggerEditor::staticMetaObject, [] { return new TRemoteTriggerEditor; });
}

void TRemoteTriggerEditor::ShowName(const QString& name)
{
    if (i_remoteNameTextField)
    {
        i_remoteNameTextField->setStringValue(name);
        i_remoteNameTextField->setTextColor(NamedColors::textNormal().Resolve());
    }
    if (i_remoteURLTextField && i_trigger)
        i_remoteURLTextField->setStringValue(i_trigger->GetFullName());
}

QObject* TRemoteTriggerEditor::setFieldsForRemote()
{
    if (!i_trigger)
    {
        QVAssertFailed("thisTrigger");
        return nullptr;
    }
    if (i_remoteKind)
        i_remoteKind->selectItemWithTag(i_trigger->GetShared() ? 1 : 0);
    ShowName(i_trigger->GetName());
    return i_remoteNameTextField;
}

void TRemoteTriggerEditor::doRemoteNameChanged(QObject*)
{
    if (qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(i_view) || !i_remoteNameTextField)
        return;
    if (!i_trigger)
    {
        QVAssertFailed("thisTrigger");
        return;
    }
    const QString name = i_remoteNameTextField->stringValue();
    if (!TRemoteTrigger::IsNameValid(i_trigger->GetShared(), name))
    {
        i_remoteNameTextField->setTextColor(NamedColors::textError().Resolve());
        return;
    }
    EditTrigger(
        [&](TRemoteTrigger& trigger)
        {
            i_remoteNameTextField->setTextColor(NamedColors::textNormal().Resolve());
            trigger.SetName(name);
            if (i_remoteURLTextField)
                i_remoteURLTextField->setStringValue(trigger.GetFullName());
        });
}

void TRemoteTriggerEditor::doRemoteSharedChanged(QObject*)
{
    if (!i_remoteKind)
        return;
    const bool shared = i_remoteKind->selectedTag() != 0;
    if (i_trigger && shared == i_trigger->GetShared())
        return;
    EditTrigger(
        [&](TRemoteTrigger& trigger)
        {
            QString name;
            if (shared)
            {
                if (i_remoteSharedName.isEmpty())
                    i_remoteSharedName = QVPreferences::MacRemoteUUID();
                name = TRemoteTrigger::CombinedSharedAndLocalName(i_remoteSharedName, trigger.GetLocalName());
                QVAssertText(!name.isEmpty(), "newName");
            }
            else
            {
                i_remoteSharedName = trigger.GetSharedName();
                name = trigger.GetLocalName();
            }
            trigger.SetShared(shared);
            trigger.SetName(name);
            ShowName(name);
        });
}

std::optional<QString> TRemoteTriggerEditor::ExampleURL() const
{
    if (qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(i_view))
        return std::nullopt;
    if (!i_trigger)
    {
        QVAssertFailed("thisTrigger");
        return std::nullopt;
    }
    // Only a name of letters, digits, "-" and one "/" joins the prefix, so nothing else (another
    // scheme, an argument) can reach the program that opens it.
    if (!TRemoteTrigger::IsNameValid(i_trigger->GetShared(), i_trigger->GetName()))
    {
        QVLog("always", "The remote trigger name %@ is not valid; its example address is not made", i_trigger->GetName());
        return std::nullopt;
    }
    return i_trigger->GetExampleURL();
}

void TRemoteTriggerEditor::doRemoteClicked(QObject*)
{
    if (const std::optional<QString> url = ExampleURL())
        qvr::qvOpenURL(*url);
}

void TRemoteTriggerEditor::doRemoteCopy(QObject*)
{
    if (const std::optional<QString> url = ExampleURL())
        XClipboardHistory::PlaceInClipboard(XClipboardDataSet::MakeShared(*url), false);
}
