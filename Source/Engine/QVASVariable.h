// A variable as a scripting element of the engine: its name and value text. A new one made by
// a script may come without a value; it then takes the variable's current (concealed) value.
#pragma once

#include <optional>

#include <QString>

#include "Defines/QVVariables.h"

class QVASVariable
{
public:
    QVASVariable(QString name, std::optional<QString> value) : mName(std::move(name)), mValue(std::move(value)) {}

    const QString& name() const { return mName; }
    QString value() const { return mValue.value_or(QString()); }
    bool hasValue() const { return mValue.has_value(); }

    // Reads the variable's concealed value when this object has none and its name is valid.
    void readInitialVariableValue()
    {
        if (!mValue && QVVariables::ValidVariable(mName))
            mValue = QVVariables::GetConcealPassword(QVVariables::kNullInstance, mName);
    }

private:
    QString mName;
    std::optional<QString> mValue;
};
