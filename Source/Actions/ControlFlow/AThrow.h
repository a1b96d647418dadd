// Throw: always fails, with a message of the user's choosing, so a macro can raise a failure
// that an enclosing Try/Catch catches (or that cancels the macro).
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "XCAF/XPlistFields.h"

class AThrow : public HActionOf<AThrow, HActionType::Throw>
{
public:
    AThrow() { TakeFieldDefaults(); }

    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    // Fails with the expanded text. Password variables are concealed in it: the text is
    // logged and may be shown in a notification.
    float DoAction() override;

    const QString& GetText() const { return mText; }
    void SetText(const QString& text) { mText = text; }

private:
    friend HActionOf;
    static const PlistFields<AThrow>& Fields();
    // Throws XException when the text is missing.
    void LoadOtherKeys(const QVariantMap& dictionary);

    QString mText;
};
