// Set Find Pasteboard: sets the find text that applications share. This system has no shared
// find text, so the engine keeps the text itself (FindText) and says once that the shared one is
// not available; there is then no application to bring forward and the action ends at once.
#pragma once

#include "Actions/Framework/HActionOf.h"
#include "XCAF/XPlistFields.h"

class ASetFindPasteboard : public HActionOf<ASetFindPasteboard, HActionType::SetFindPasteboard>
{
public:
    ASetFindPasteboard();

    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    float DoAction() override;
    bool IsActionCompleted() override { return true; }

    void SetText(const QString& text) { mText = text; }
    // The find text the engine keeps; empty until an action sets it.
    static QString FindText();

private:
    friend HActionOf;
    static const PlistFields<ASetFindPasteboard>& Fields();

    QString mText;
};
