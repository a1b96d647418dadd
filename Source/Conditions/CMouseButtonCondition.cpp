#include "Conditions/CMouseButtonCondition.h"

#include "Platform/Desktop.h"
#include "XCAF/XErrorHandler.h"

const PlistFields<CMouseButtonCondition>& CMouseButtonCondition::Fields()
{
    static const PlistFields<CMouseButtonCondition> fields{
        PlistKey<&CMouseButtonCondition::mButton>(QStringLiteral("Button"), uint32_t(0), PlistWrite::Always),
        PlistKey<&CMouseButtonCondition::mPressed>(QStringLiteral("Pressed"), true, PlistWrite::IfNotDefault),
    };
    return fields;
}

void CMouseButtonCondition::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    Fields().Save(*this, dictionary);
}

void CMouseButtonCondition::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    Fields().Load(*this, dictionary);
}

int CMouseButtonCondition::CompareWithSame(const CBaseCondition& base) const
{
    const auto& other = static_cast<const CMouseButtonCondition&>(base);
    if (const int order = ConditionSupport::CompareValue(mButton, other.mButton))
        return order;
    return ConditionSupport::CompareValue(mPressed, other.mPressed);
}

bool CMouseButtonCondition::ConditionTrue()
{
    const QVResult<uint32_t> buttons = Platform::XDesktop::Current().PressedMouseButtons();
    if (!buttons)
    {
        // Unknown is neither up nor down: answering either would let the other setting pass.
        QVLog("always", "Mouse Button condition cannot read the mouse: %@", buttons.error());
        return false;
    }
    // The mask has one bit per button, the primary button's first; a button past its width is
    // never seen down.
    const bool down = mButton < 32 && (*buttons & (uint32_t(1) << mButton)) != 0;
    return down == mPressed;
}

QString CMouseButtonCondition::GetDescription() const
{
    const QByteArray button = QByteArrayLiteral("cMouseButtonButton") + QByteArray::number(mButton);
    const QByteArray pressed = QByteArrayLiteral("cMouseButtonPressed") + (mPressed ? "1" : "0");
    return ConditionSupport::LocalizedFormat("cMouseButtonFormat",
                                             ConditionSupport::LocalizedText(button.constData()),
                                             ConditionSupport::LocalizedText(pressed.constData()));
}
