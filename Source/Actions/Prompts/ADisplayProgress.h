// Display Progress: shows the progress panel with a title and a calculated percentage (below 0
// indeterminate, 100 or more closes it) and goes on at once; the panel stays for later steps.
#pragma once

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "XCAF/XPlistFields.h"

class ADisplayProgress : public HActionOf<ADisplayProgress, HActionType::DisplayProgress>
{
public:
    ADisplayProgress() { TakeFieldDefaults(); }

    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    float DoAction() override;

    const QString& GetTitle() const { return mTitle; }
    void SetTitle(const QString& title) { mTitle = title; }
    const QString& GetProgress() const { return mProgress; }
    void SetProgress(const QString& progress) { mProgress = progress; }

private:
    friend HActionOf;
    static const PlistFields<ADisplayProgress>& Fields();

    QString mTitle;
    QString mProgress;
};
