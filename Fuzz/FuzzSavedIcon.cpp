// Reads arbitrary text as a saved icon (the "QVEP-", "QVKL-" and "QVEC=" forms of macro files).
// Reading never fails: whatever it gives must write a saved form that reads back to an icon
// that compares equal, and a character icon's fields must survive their escaping. Any crash,
// hang or undefined behaviour is a finding.
#include "FuzzSupport.h"

#include "MFramework/XIcon.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QVFuzzPrivateFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QVFuzzTexts(data, size, [](const QString& text) {
        for (const QString& saved : {text, QStringLiteral("QVEC=") + text, QStringLiteral("QVEP-") + text})
        {
            const XIcon icon = XIcon::FromSavedData(saved);
            const QVariant written = icon.GetSavedData(OnlySimpleSavedData::kTextFormsOnly);
            if (written.isValid() && XIcon::FromSavedData(written).CompareWithSame(icon) != 0)
                std::abort();
            XIcon::CharacterParameters parameters;
            if (XIcon::GetSavedDataFromCharacterString(saved, parameters))
            {
                const XIcon character(parameters.shape, parameters.fillColour, parameters.style, parameters.text,
                                      parameters.textColour, parameters.size, parameters.horizontalOffset,
                                      parameters.verticalOffset, XIconCustomIconSelection::kNoSelection);
                XIcon::CharacterParameters again;
                if (!XIcon::GetSavedDataFromCharacterString(character.GetSavedData().toString(), again) ||
                    again.text != parameters.text)
                    std::abort();
            }
        }
    });
    return 0;
}
