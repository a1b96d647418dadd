#include "Actions/InterfaceControl/SwitcherActionSettings.h"

#include "Actions/Executor/HExecuteActionListManager.h"
#include "Actions/Framework/HBaseAction.h"
#include "Utility/Colors/QVColorForms.h"

namespace SwitcherActionSettings
{

namespace
{
constexpr RGBColor kDefaultColour{0, 128, 128};
} // namespace

QColor DefaultColour(int alpha)
{
    QColor colour(kDefaultColour.red, kDefaultColour.green, kDefaultColour.blue);
    colour.setAlphaF(float(alpha) / 100.0f);
    return colour;
}

QColor ReadColour(const QVariantMap& dictionary, int defaultAlpha)
{
    return qvr::colorFromDictionary(dictionary, kDefaultColour, defaultAlpha);
}

void WriteColour(const QColor& colour, QVariantMap& dictionary)
{
    qvr::saveWithAlphaToDictionary(QVColor(colour), dictionary);
}

float Run(HSwitcherWindow window, HBaseAction& action, const QUuid& uuid, float opened)
{
    const uint32_t modifiers = HExecuteActionListManager::GetTrippedModifiers();
    const QString uuidString = uuid.toString(QUuid::WithoutBraces).toUpper();
    const QVResult<bool> fired = HEngineWindows::Get().TriggerFired(window, action, uuidString, modifiers);
    if (!fired)
    {
        action.RecordFailure(fired.error());
        return 0;
    }
    return *fired ? opened : 0.5f;
}

} // namespace SwitcherActionSettings
