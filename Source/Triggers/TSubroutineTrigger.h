// The subroutine trigger makes its macro callable as a subroutine: it names the parameters the
// caller fills (as local variables of the call) and whether the subroutine returns a value. Its
// manager never fires it; the execute-subroutine action reads it from the called macro.
#pragma once

#include <vector>

#include <QStringList>

#include "Actions/Sources/VariableContainer.h"
#include "Triggers/TBaseTrigger.h"

class TSubroutineTrigger final : public TBaseTrigger
{
public:
    TSubroutineTrigger();

    TriggerType GetTriggerType() const override { return kTriggerTypeSubroutine; }
    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    long CompareWithSame(const TBaseTrigger&) const override { return 0; }
    std::unique_ptr<TBaseTrigger> Clone() const override;
    TSubroutineTrigger* GetSubroutineTrigger() override { return this; }

    QString GetDescription() const override;
    QString GetShortDescription() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    QStringList GetParameters() const;
    void SetParameters(const QStringList& parameters);
    // The parameter names as the editor shows them, in order.
    QStringList GetParameterLabels() const;
    bool GetReturnsValue() const { return mReturnsValue; }
    void SetReturnsValue(bool returnsValue) { mReturnsValue = returnsValue; }

private:
    // Each name counts as a variable in use (for the editor) for as long as the trigger holds it.
    std::vector<VariableContainer> mParameters;
    bool mReturnsValue = true;
};
