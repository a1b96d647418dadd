// A variable as a scripting element of the engine: its name and value text. A new one made by
// a script may come without a value; it then takes the variable's current (concealed) value.
// Setting the value writes the global variable when the name is a valid variable name; an
// invalid name keeps the value in this object only.
#pragma once

#include <optional>

#include <QString>

#include "Defines/QVVariables.h"
#include "MFramework/QVASElement.h"

class QVASVariable : public QVASElement
{
public:
    // Named with the empty text, no value.
    QVASVariable() : QVASElement(QString()) {}
    QVASVariable(const QString& name, std::optional<QString> value) : QVASElement(name), mValue(std::move(value)) {}

    QString value() const { return mValue.value_or(QString()); }
    bool hasValue() const { return mValue.has_value(); }

    // Holds the text and, for a valid name, stores it in the global scope as written by a
    // script; `done` (optional) runs once that write has run, or at once when nothing is
    // written, with whether the store took it.
    void setValue(const QString& value, QVVariables::WriteCompletion done = {});
    // Reads the variable's concealed value when this object has none and its name is valid.
    void readInitialVariableValue();

    QString description() const override;

private:
    std::optional<QString> mValue;
};
