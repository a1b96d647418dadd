// Return: ends a subroutine and hands its expanded text to the Execute Subroutine that called
// it; outside a subroutine it ends the macro.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "XCAF/XPlistFields.h"

class AReturn : public HActionOf<AReturn, HActionType::Return>
{
public:
    AReturn() { TakeFieldDefaults(); }

    QString InternalGetActionDescriptionString() const override;
    QStringList GetAddActionByNameExtraSearchString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    float DoAction() override;

    const QString& GetText() const { return mText; }
    void SetText(const QString& text) { mText = text; }

private:
    friend HActionOf;
    static const PlistFields<AReturn>& Fields();
    // Throws XException when the text is missing.
    void LoadOtherKeys(const QVariantMap& dictionary);

    QString mText;
};
