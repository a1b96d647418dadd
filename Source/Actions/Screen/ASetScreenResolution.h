// Set Screen Resolution: switches a screen to the first display mode that matches one to five
// calculated values (width, height, pixel width, pixel height, refresh rate; 0 matches any).
#pragma once

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "XCAF/XPlistFields.h"

class ASetScreenResolution : public HActionOf<ASetScreenResolution, HActionType::SetScreenResolution>
{
public:
    ASetScreenResolution() { TakeFieldDefaults(); }

    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    float DoAction() override;

    const QString& GetScreen() const { return mScreen; }
    void SetScreen(const QString& screen) { mScreen = screen; }
    const QString& GetResolution() const { return mResolution; }
    void SetResolution(const QString& resolution) { mResolution = resolution; }

private:
    friend HActionOf;
    static const PlistFields<ASetScreenResolution>& Fields();

    QString mScreen;
    QString mResolution;
};
