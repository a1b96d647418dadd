// The older filter of a variable, kept only to load old macro files: once loaded it becomes
// the Filter action on that variable.
#pragma once

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "Actions/Text/AFilter.h"

class AFilterVariable : public HActionOf<AFilterVariable, HActionType::FilterVariable>
{
public:
    AFilterVariable() { TakeFieldDefaults(); }

    float DoAction() override { return 0; }
    HBaseAction* CleanActionAfterInitialization(const QVariantMap& dictionary) override;
    void UpdateToDefaultValues(bool forNewAction) override;
    const QString& GetVariable() const { return mVariable; }

private:
    friend HActionOf;
    static const PlistFields<AFilterVariable>& Fields();

    QString mVariable;
    FilterText::Action mFilter{};
};
