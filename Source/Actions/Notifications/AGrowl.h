// The Growl notification of old macro files: read with its title and text, it replaces itself
// with a Display Notification of the same title and text as it loads, so it never runs and is
// never saved.
#pragma once

#include <optional>

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "XCAF/XPlistFields.h"

class AGrowl : public HActionOf<AGrowl, HActionType::Growl>
{
public:
    AGrowl() { TakeFieldDefaults(); }

    void SaveToDictionary(QVariantMap& dictionary) const override;
    HBaseAction* CleanActionAfterInitialization(const QVariantMap& dictionary) override;
    float DoAction() override;

private:
    friend HActionOf;
    static const PlistFields<AGrowl>& Fields();
    void LoadOtherKeys(const QVariantMap& dictionary);

    // None until loaded.
    std::optional<QString> mTitle;
    QString mText;
};
