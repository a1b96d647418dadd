#include "Actions/AMacroGroupToggle.h"

#include "Macros/MMacroSerializedObject.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

const char* const kMacroGroupToggleModeNames[9] = {"InternalAutomatic", "Once",        "Activate",
                                                   "Deactivate",        "Toggle",      "OnceWithPalette",
                                                   "ShowPalette",       "HidePalette", "TogglePalette"};

namespace
{
const QString kMacroGroupUIDKey = QStringLiteral("MacroGroupUID");
const QString kToggleModeKey = QStringLiteral("ToggleMode");
const QString kDisplayToggleKey = QStringLiteral("DisplayToggle");
} // namespace

QV_DEFINE_ACTION_MAKER(AMacroGroupToggle)
{
    Q_UNUSED(kind);
    return std::make_unique<AMacroGroupToggle>();
}

AMacroGroupToggle::AMacroGroupToggle(MacroGroupToggleMode mode) : mToggleMode(mode) {}

AMacroGroupToggle::AMacroGroupToggle(const AMacroGroupToggle& other)
    : HBaseAction(other), mMacroGroupUID(other.mMacroGroupUID), mToggleMode(other.mToggleMode),
      mDisplayToggle(other.mDisplayToggle)
{
}

void AMacroGroupToggle::SaveToDictionary(QVariantMap& dictionary) const
{
    // The automatic mode belongs to the engine's own toggle macros, which are never saved.
    QVAssertMessage(mToggleMode != kMacroGroupToggleInternalAutomatic,
                    "mToggleMode != MacroGroupToggleMode::kInternalAutomatic");
    dictionary.insert(kMacroGroupUIDKey, mMacroGroupUID);
    dictionary.insert(kToggleModeKey, QString::fromLatin1(kMacroGroupToggleModeNames[mToggleMode]));
    dictionary.insert(kDisplayToggleKey, mDisplayToggle);
}

void AMacroGroupToggle::InitializeFromDictionary(const QVariantMap& dictionary)
{
    mMacroGroupUID = PlistString(dictionary.value(kMacroGroupUIDKey)).value_or(QString());
    mToggleMode = kMacroGroupToggleOnceWithPalette;
    if (const std::optional<QString> name = PlistString(dictionary.value(kToggleModeKey)))
        for (int32_t i = 0; i < 9; ++i)
            if (*name == QLatin1String(kMacroGroupToggleModeNames[i]))
            {
                mToggleMode = MacroGroupToggleMode(i);
                break;
            }
    if (mToggleMode == kMacroGroupToggleInternalAutomatic)
    {
        QVAssertMessage(false, "mToggleMode != MacroGroupToggleMode::kInternalAutomatic");
        mToggleMode = kMacroGroupToggleOnceWithPalette;
    }
    mDisplayToggle = PlistBool(dictionary.value(kDisplayToggleKey)).value_or(true);
}

std::unique_ptr<HBaseAction> AMacroGroupToggle::Clone() const
{
    return std::make_unique<AMacroGroupToggle>(*this);
}

float AMacroGroupToggle::DoAction()
{
    if (MMacroGroup* group = MMacroSerializedObject::FindMacroGroupByUID(mMacroGroupUID))
        group->DoMacroGroupToggle(mToggleMode, mDisplayToggle);
    return 5;
}
