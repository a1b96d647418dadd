// Filter: applies one of the named text filters (case changes, quoting, encodings, path and URL
// parts, counts, JSON formatting and the rest) to the text of a source and writes the result to
// a destination, by default back into the source.
#pragma once

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "Actions/Framework/VariableTransformationAction.h"
#include "Actions/Sources/ActionTextDestination.h"
#include "Actions/Sources/ActionTextSource.h"
#include "Utility/Text/FilterText.h"
#include "XCAF/XPlistFields.h"

// The filter names with the action's own fallback.
inline constexpr PlistEnum<FilterText::Action> kFilterActionFilters{kAFilterTextNames,
                                                                    FilterText::Action::Capitalize};

class AFilter : public HActionOf<AFilter, HActionType::Filter>, public VariableTransformationAction
{
public:
    AFilter();

    float DoAction() override;
    // The filter applied to the source's plain text; `credit` receives its seconds and
    // `message` is cleared.
    QString GetTransformationResult(float* credit, QString* message) const;
    // The editor's preview: the filter on the source read the editor's safe way; none when the
    // editor cannot read it.
    std::optional<QString> GetTransformationResult(CalculateError* error, float* credit,
                                                   QString* message) const override;
    std::optional<QString> GetVariable() const override { return std::nullopt; }
    QString GetVariableValue() const override;

    FilterText::Action GetFilter() const { return mFilter; }
    void SetFilter(FilterText::Action filter) { mFilter = filter; }
    ActionTextSource& Source() { return mSource; }
    const ActionTextSource& Source() const { return mSource; }
    ActionTextDestination& Destination() { return mDestination; }
    const ActionTextDestination& Destination() const { return mDestination; }

    QString InternalGetActionDescriptionString() const override;
    void UpdateToDefaultValues(bool forNewAction) override;
    XIcon GetActionXIcon() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

private:
    friend HActionOf;
    static const PlistFields<AFilter>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const AFilter& from);

    ActionTextSource mSource;
    ActionTextDestination mDestination;
    FilterText::Action mFilter{};
};
