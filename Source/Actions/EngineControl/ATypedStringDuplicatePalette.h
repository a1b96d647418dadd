// The palette offering the macros that share a typed string. The typed-string trigger manager
// makes this action after deleting the typed text; it is never stored.
#pragma once

#include <memory>
#include <vector>

#include <QStringList>

#include "Actions/Framework/HBaseAction.h"

class MMacro;

class ATypedStringDuplicatePalette : public HBaseAction
{
public:
    ATypedStringDuplicatePalette() = default;
    ATypedStringDuplicatePalette(const ATypedStringDuplicatePalette& other) = default;

    // Never saved or loaded: asking is a mistake, reported and ignored.
    // Hand-written: the engine makes it at run time; it is never saved or loaded.
    using HBaseAction::SaveToDictionary;
    void SaveToDictionary(QVariantMap& dictionary) const override;
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    std::unique_ptr<HBaseAction> Clone() const override;
    HActionType GetActionType() const override { return HActionType::TypedStringDuplicatePalette; }
    QString InternalGetActionDescriptionString() const override;

    // Shows nothing when a macro has gone since the list was made.
    float DoAction() override;

    void SetMacros(const std::vector<MMacro*>& macros);
    const QStringList& GetMacroUIDs() const { return mMacroUIDs; }

private:
    QStringList mMacroUIDs;
};
