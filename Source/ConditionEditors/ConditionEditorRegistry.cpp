#include "ConditionEditors/ConditionEditorRegistry.h"

#include <QHash>
#include <QSet>

#include "ConditionEditors/CActionResultConditionEditor.h"
#include "ConditionEditors/CApplicationConditionEditor.h"
#include "ConditionEditors/CCalculationConditionEditor.h"
#include "ConditionEditors/CClipboardConditionEditor.h"
#include "ConditionEditors/CEnvironmentVariableConditionEditor.h"
#include "ConditionEditors/CFileAttributeConditionEditor.h"
#include "ConditionEditors/CGenericConditionEditor.h"
#include "ConditionEditors/CLocationConditionEditor.h"
#include "ConditionEditors/CMacroConditionEditor.h"
#include "ConditionEditors/CModifiersConditionEditor.h"
#include "ConditionEditors/CScriptConditionEditor.h"
#include "ConditionEditors/CTextConditionEditor.h"
#include "ConditionEditors/CVariableConditionEditor.h"
#include "ConditionEditors/CWirelessNetworkConditionEditor.h"
#include "ConditionEditors/InputConditionEditors.h"
#include "Conditions/CBaseCondition.h"
#include "XCAF/XErrorHandler.h"

namespace
{
QHash<QString, ConditionEditorRegistry::Factory>& ConditionPaneFactories()
{
    static QHash<QString, ConditionEditorRegistry::Factory> factories;
    return factories;
}

// A pane class that the layouts may name as their owner, made by the registry from its name.
template <class Pane> void InstallConditionPane(const char* paneClassName)
{
    Pane::InstallClasses();
    ConditionEditorRegistry::Register(QString::fromLatin1(paneClassName), [] { return Pane::New(); });
}
} // namespace

void ConditionEditorRegistry::InstallConditionEditors()
{
    CGenericConditionEditor::InstallClasses();
    InstallConditionPane<CTextConditionEditor>("CTextConditionEditor");
    InstallConditionPane<CVariableConditionEditor>("CVariableConditionEditor");
    InstallConditionPane<CClipboardConditionEditor>("CClipboardConditionEditor");
    InstallConditionPane<CEnvironmentVariableConditionEditor>("CEnvironmentVariableConditionEditor");
    InstallConditionPane<CActionResultConditionEditor>("CActionResultConditionEditor");
    InstallConditionPane<CLocationConditionEditor>("CLocationConditionEditor");
    InstallConditionPane<CCalculationConditionEditor>("CCalculationConditionEditor");
    InstallConditionPane<CScriptConditionEditor>("CScriptConditionEditor");
    InstallConditionPane<CPathConditionEditor>("CPathConditionEditor");
    InstallConditionPane<CDiskConditionEditor>("CDiskConditionEditor");
    InstallConditionPane<CTypedStringConditionEditor>("CTypedStringConditionEditor");
    InstallConditionPane<CMouseButtonConditionEditor>("CMouseButtonConditionEditor");
    InstallConditionPane<CKeyConditionEditor>("CKeyConditionEditor");
    InstallConditionPane<CUSBDeviceConditionEditor>("CUSBDeviceConditionEditor");
    InstallConditionPane<CFileAttributeConditionEditor>("CFileAttributeConditionEditor");
    InstallConditionPane<CApplicationConditionEditor>("CApplicationConditionEditor");
    InstallConditionPane<CWirelessNetworkConditionEditor>("CWirelessNetworkConditionEditor");
    InstallConditionPane<CModifiersConditionEditor>("CModifiersConditionEditor");
    InstallConditionPane<CMacroConditionEditor>("CMacroConditionEditor");
}

void ConditionEditorRegistry::Register(const QString& paneClassName, Factory factory)
{
    ConditionPaneFactories().insert(paneClassName, std::move(factory));
}

void ConditionEditorRegistry::Unregister(const QString& paneClassName)
{
    ConditionPaneFactories().remove(paneClassName);
}

QString ConditionEditorRegistry::PaneClassNameFor(ConditionType type)
{
    return CBaseCondition::ConditionEditorFor(type);
}

std::unique_ptr<ConditionEditorProtocol> ConditionEditorRegistry::Create(const QString& paneClassName)
{
    const auto found = ConditionPaneFactories().constFind(paneClassName);
    if (found != ConditionPaneFactories().constEnd())
        if (auto pane = found.value()())
            return pane;
    static QSet<QString> logged;
    if (!logged.contains(paneClassName))
    {
        logged.insert(paneClassName);
        QVLog("always",
              "The condition pane %@ is not available on this system; the generic pane shows instead",
              paneClassName);
    }
    return CGenericConditionEditor::New();
}
