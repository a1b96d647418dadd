// Whether an image is on the screen (once, or at all). The search runs on other threads: the
// test starts it, the condition list polls the finished token, and an abort abandons the token
// so that a late answer is dropped. A search whose screen cannot be captured answers false for
// every kind: an unreadable screen says nothing about what it does not contain.
#pragma once

#include <cstdint>

#include "Actions/Sources/ActionImageSource.h"
#include "Actions/Sources/HScreenArea.h"
#include "Conditions/CBaseCondition.h"
#include "Utility/Scheduling/ThreadFinished.h"
#include "XCAF/XPlistFields.h"

class CScreenImageCondition : public CBaseCondition
{
public:
    enum Kind : int32_t
    {
        kContains = 0,
        kContainsUnique,
        kDoesNotContain,
        kDoesNotContainUnique,
    };

    CScreenImageCondition() = default;
    // Takes the settings, the result and the texts; never the search in flight.
    CScreenImageCondition(const CScreenImageCondition& other);
    CScreenImageCondition& operator=(const CScreenImageCondition&) = delete;
    ~CScreenImageCondition() override;

    void SaveSubclassToDictionary(QVariantMap& dictionary) const override;
    void LoadSubclassFromDictionary(const QVariantMap& dictionary) override;
    int CompareWithSame(const CBaseCondition& other) const override;
    std::unique_ptr<CBaseCondition> Clone() const override
    {
        return std::make_unique<CScreenImageCondition>(*this);
    }
    ConditionType GetConditionType() const override { return ConditionType::ScreenImage; }
    void ConditionTestStart() override;
    bool ConditionTestCompleted() override;
    void ConditionTestAbort() override;
    bool ConditionTrue() override;
    QString GetDescription() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    Kind mKind = kContains;
    ActionImageSource mImageSource;
    uint32_t mFuzz = 15;
    bool mDisplayMatches = false;
    HScreenArea mScreenArea;

private:
    static const PlistFields<CScreenImageCondition>& Fields();

    ThreadFinishedActionToken mToken;
    bool mResult = false;
    QString mFoundImageText;
};
