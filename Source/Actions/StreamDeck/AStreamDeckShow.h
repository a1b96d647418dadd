// Stream Deck Show: flashes a Stream Deck button's alert or OK indicator.
#pragma once

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "XCAF/XPlistFields.h"

class AStreamDeckShow : public HActionOf<AStreamDeckShow, HActionType::StreamDeckShow>
{
public:
    AStreamDeckShow() { TakeFieldDefaults(); }

    QString GetActionTitle() const override;
    QString InternalGetActionDescriptionString() const override;
    float DoAction() override;

    const QString& GetButtonID() const { return mButtonID; }
    // Kept trimmed.
    void SetButtonID(const QString& buttonID);
    bool GetAlert() const { return mAlert; }
    void SetAlert(bool alert) { mAlert = alert; }

private:
    friend HActionOf;
    static const PlistFields<AStreamDeckShow>& Fields();

    QString mButtonID;
    bool mAlert{};
};
