// Set Network Location: switches to the network location (a NetworkManager connection) named by
// the text, after its tokens are expanded. An unknown name is handed on as it is, and is logged by
// the switch; the action never fails.
#pragma once

#include "Actions/Framework/HActionOf.h"
#include "XCAF/XPlistFields.h"

class ASetNetworkLocation : public HActionOf<ASetNetworkLocation, HActionType::SetNetworkLocation>
{
public:
    ASetNetworkLocation() { TakeFieldDefaults(); }

    // A new action, or one without a name, starts from the current location.
    void UpdateToDefaultValues(bool forNewAction) override;
    QString InternalGetActionDescriptionString() const override;
    float DoAction() override;

    const QString& GetLocation() const { return mLocation; }
    void SetLocation(const QString& location) { mLocation = location; }

private:
    friend HActionOf;
    static const PlistFields<ASetNetworkLocation>& Fields();

    QString mLocation;
};
