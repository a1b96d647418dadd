#include "TriggerEditors/TriggerEditorRegistry.h"

#include <QHash>
#include <QSet>

#include "Triggers/TTriggerFactory.h"
#include "TriggerEditors/TApplicationTriggerEditor.h"
#include "TriggerEditors/TFocusedWindowTriggerEditor.h"
#include "TriggerEditors/TFolderTriggerEditor.h"
#include "TriggerEditors/TGenericTriggerEditor.h"
#include "TriggerEditors/TGestureTriggerEditor.h"
#include "TriggerEditors/THIDTriggerEditor.h"
#include "TriggerEditors/TMIDITriggerEditor.h"
#include "TriggerEditors/THotKeyTriggerEditor.h"
#include "TriggerEditors/TNamedThingTriggerEditor.h"
#include "TriggerEditors/TTypedStringTriggerEditor.h"
#include "TriggerEditors/TWirelessNetworkTriggerEditor.h"
#include "TriggerEditors/TSubroutineTriggerEditor.h"
#include "TriggerEditors/TRemoteTriggerEditor.h"
#include "TriggerEditors/TTimeTriggerEditor.h"
#include "TriggerEditors/TPeriodicTriggerEditor.h"
#include "TriggerEditors/TCronTriggerEditor.h"
#include "TriggerEditors/TIdleTriggerEditor.h"
#include "TriggerEditors/TStatusMenuTriggerEditor.h"
#include "TriggerEditors/TGroupStatusMenuTriggerEditor.h"
#include "XCAF/XErrorHandler.h"

namespace
{
QHash<QString, TriggerEditorRegistry::Factory>& TriggerPaneFactories()
{
    static QHash<QString, TriggerEditorRegistry::Factory> factories;
    return factories;
}

// A pane class that the layouts may name as their owner, made by the registry from its name.
template <class Pane>
void InstallPane(const char* paneClassName)
{
    Pane::InstallClasses();
    TriggerEditorRegistry::Register(QString::fromLatin1(paneClassName), [] { return Pane::New(); });
}
} // namespace

void TriggerEditorRegistry::InstallTriggerEditors()
{
    TGenericTriggerEditor::InstallClasses();
    THotKeyTriggerEditor::InstallClasses();
    TTypedStringTriggerEditor::InstallClasses();
    Register(QStringLiteral("THotKeyTriggerEditor"), [] { return THotKeyTriggerEditor::New(); });
    Register(QStringLiteral("TTypedStringTriggerEditor"), [] { return TTypedStringTriggerEditor::New(); });
    InstallPane<TUSBDeviceTriggerEditor>("TUSBDeviceTriggerEditor");
    InstallPane<TVolumeTriggerEditor>("TVolumeTriggerEditor");
    InstallPane<TWirelessNetworkTriggerEditor>("TWirelessNetworkTriggerEditor");
    InstallPane<TApplicationTriggerEditor>("TApplicationTriggerEditor");
    InstallPane<THIDTriggerEditor>("THIDTriggerEditor");
    InstallPane<TMIDITriggerEditor>("TMIDITriggerEditor");
    InstallPane<TGestureTriggerEditor>("TGestureTriggerEditor");
    InstallPane<TFocusedWindowTriggerEditor>("TFocusedWindowTriggerEditor");
    InstallPane<TFolderTriggerEditor>("TFolderTriggerEditor");
    InstallPane<TSubroutineTriggerEditor>("TSubroutineTriggerEditor");
    InstallPane<TRemoteTriggerEditor>("TRemoteTriggerEditor");
    InstallPane<TTimeTriggerEditor>("TTimeTriggerEditor");
    InstallPane<TPeriodicTriggerEditor>("TPeriodicTriggerEditor");
    InstallPane<TCronTriggerEditor>("TCronTriggerEditor");
    InstallPane<TIdleTriggerEditor>("TIdleTriggerEditor");
    InstallPane<TStatusMenuTriggerEditor>("TStatusMenuTriggerEditor");
    InstallPane<TGroupStatusMenuTriggerEditor>("TGroupStatusMenuTriggerEditor");
}

void TriggerEditorRegistry::Register(const QString& paneClassName, Factory factory)
{
    TriggerPaneFactories().insert(paneClassName, std::move(factory));
}

void TriggerEditorRegistry::Unregister(const QString& paneClassName)
{
    TriggerPaneFactories().remove(paneClassName);
}

QString TriggerEditorRegistry::PaneClassNameFor(TriggerType type)
{
    if (type < 0 || type >= kTriggerTypeCount)
        return QString();
    return TTriggerFactory::GetTriggerFactory(type)->TriggerEditor();
}

bool TriggerEditorRegistry::CanAddMultipleTriggersOfThisType(TriggerType type)
{
    return !PaneClassNameFor(type).isEmpty();
}

std::unique_ptr<TriggerEditorProtocol> TriggerEditorRegistry::Create(const QString& paneClassName)
{
    if (!paneClassName.isEmpty())
    {
        const auto found = TriggerPaneFactories().constFind(paneClassName);
        if (found != TriggerPaneFactories().constEnd())
            if (auto pane = found.value()())
                return pane;
        static QSet<QString> logged;
        if (!logged.contains(paneClassName))
        {
            logged.insert(paneClassName);
            QVLog("always", "The trigger pane %@ is not available on this system; the generic pane shows instead",
                  paneClassName);
        }
    }
    return TGenericTriggerEditor::New();
}
