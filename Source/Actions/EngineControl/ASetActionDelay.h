// Set Action Delay: sets or resets one of the timing delays, for the running execution group
// or for good (the engine preference).
#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "Actions/Executor/HDelayPreference.h"
#include "Actions/Framework/HActionOf.h"
#include "Actions/Framework/VariableTransformationAction.h"
#include "XCAF/XPlistFields.h"

inline constexpr const char* kHDelayPreferenceNames[] = {"Clipboard",
                                                         "SimulateKeystrokeNormalKey",
                                                         "SimulateKeystrokeCommandKey",
                                                         "SimulateKeystrokeModifiersKey",
                                                         "SimulateKeystrokeDeadKey",
                                                         "InterAction",
                                                         "Drag",
                                                         "LargeTextDisplay"};
inline constexpr PlistEnum<HDelayPreference::Delay> kHDelayPreferences{
    kHDelayPreferenceNames, HDelayPreference::SimulateKeystrokeNormalKey};

class ASetActionDelay : public HActionOf<ASetActionDelay, HActionType::SetActionDelay>,
                        public VariableTransformationAction
{
public:
    ASetActionDelay() { TakeFieldDefaults(); }

    QString InternalGetActionDescriptionString() const override;

    // Fails, changing nothing, when the value does not calculate.
    float DoAction() override;

    // The value's calculation result; none, with `failure` set (engine only), when it fails.
    std::optional<QString> GetTransformationResult(float* estimate, QString* failure) const;

    HDelayPreference::Delay GetDelay() const { return mDelay; }
    void SetDelay(HDelayPreference::Delay delay) { mDelay = delay; }
    const QString& GetValue() const { return mValue; }
    void SetValue(const QString& value) { mValue = value; }
    bool GetReset() const { return mReset; }
    void SetReset(bool reset) { mReset = reset; }
    bool GetPermanent() const { return mPermanent; }
    void SetPermanent(bool permanent) { mPermanent = permanent; }

private:
    friend HActionOf;
    static const PlistFields<ASetActionDelay>& Fields();
    // Throws XException "good" without a known Preference.
    void LoadOtherKeys(const QVariantMap& dictionary);

    HDelayPreference::Delay mDelay{};
    QString mValue;
    bool mReset{};
    bool mPermanent{};
};
