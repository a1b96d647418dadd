// Log: writes its token-expanded text to the engine log, password variables concealed.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "XCAF/XPlistFields.h"

class ALog : public HActionOf<ALog, HActionType::Log>
{
public:
    ALog() { TakeFieldDefaults(); }

    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    float DoAction() override;

    const QString& GetText() const { return mText; }
    void SetText(const QString& text) { mText = text; }

private:
    friend HActionOf;
    static const PlistFields<ALog>& Fields();
    // Throws XException when the text is missing.
    void LoadOtherKeys(const QVariantMap& dictionary);

    QString mText;
};
