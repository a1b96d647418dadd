#include "Actions/EngineControl/ATypedStringDuplicatePalette.h"

#include "Actions/Executor/HEngineWindows.h"
#include "Defines/QVPreferences.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroSerializedObject.h"
#include "XCAF/XErrorHandler.h"

QV_DEFINE_ACTION_MAKER(ATypedStringDuplicatePalette)
{
    Q_UNUSED(kind);
    return std::make_unique<ATypedStringDuplicatePalette>();
}

void ATypedStringDuplicatePalette::SaveToDictionary(QVariantMap&) const
{
    QVAssertText(false, "false");
}

void ATypedStringDuplicatePalette::InitializeFromDictionary(const QVariantMap&)
{
    QVAssertText(false, "false");
}

std::unique_ptr<HBaseAction> ATypedStringDuplicatePalette::Clone() const
{
    return std::make_unique<ATypedStringDuplicatePalette>(*this);
}

QString ATypedStringDuplicatePalette::InternalGetActionDescriptionString() const
{
    return QStringLiteral("Typed String Duplicate Palette");
}

void ATypedStringDuplicatePalette::SetMacros(const std::vector<MMacro*>& macros)
{
    mMacroUIDs.clear();
    for (const MMacro* macro : macros)
        mMacroUIDs << macro->GetUID();
}

float ATypedStringDuplicatePalette::DoAction()
{
    std::vector<MMacro*> macros;
    for (const QString& uid : mMacroUIDs)
    {
        MMacro* macro = MMacroSerializedObject::FindMacroByUID(uid);
        if (!macro)
        {
            QVLog("display", "Macros lost between Typed String and Duplicate Palette");
            return 0;
        }
        macros.push_back(macro);
    }
    if (macros.empty())
        return 0;
    // The conflict palette's own settings apply, not a theme of this action.
    const QVResult<uint32_t> shown = HEngineWindows::Get().DisplayDuplicateMacroPalette(
        macros, QStringLiteral("Typed String"), std::nullopt, {});
    if (!shown)
        RecordFailure(shown.error());
    return 0;
}
