// Get Location: asks the location service for the machine's position (GeoClue2, through
// Platform::GetLocationInterface) and disposes of "latitude,longitude" (six decimals, a period
// as the decimal mark) like any text result: a variable, a clipboard, typing, a window, a file.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Executor/DisplayResults.h"
#include "Actions/Framework/HActionOf.h"
#include "XCAF/XPlistFields.h"

class AGetLocation : public HActionOf<AGetLocation, HActionType::GetLocation>
{
public:
    AGetLocation() = default;

    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    float DoAction() override;
    float DoAction(std::unique_ptr<HBaseExecutionInfo>& info) override;
    bool IsActionCompleted(std::unique_ptr<HBaseExecutionInfo>& info) override;

    // The text a position is disposed of as: "51.500000,-0.120000".
    static QString ResultText(double latitude, double longitude);

    DisplayResultsKind GetDisplayKind() const { return mDisplay.GetKind(); }
    void SetDisplayKind(DisplayResultsKind kind) { mDisplay.SetKind(kind); }
    QString GetVariable() const { return mDisplay.GetVariable(); }
    void SetVariable(const QString& name);
    const QString& GetSaveToPath() const { return mDisplay.GetSaveToPath(); }
    void SetSaveToPath(const QString& path);
    const ::DisplayResults::Data& GetDisplayData() const { return mDisplay; }
    void UpdateToDefaultValues(bool forNewAction) override;

private:
    friend HActionOf;
    static const PlistFields<AGetLocation>& Fields();
    void CopyOtherMembers(const AGetLocation& from) { mDisplay = from.mDisplay; }
    void SaveOtherKeys(QVariantMap& dictionary) const { mDisplay.SaveToDictionary(dictionary); }
    void LoadOtherKeys(const QVariantMap& dictionary) { mDisplay.InitializeFromDictionary(dictionary); }

    ::DisplayResults::Data mDisplay{kDisplayResultsVariable};
};
