// A condition whose answer the test decides at each evaluation.
#pragma once

#include <functional>
#include <memory>

#include "Conditions/CBaseCondition.h"

class AnswerCondition : public CBaseCondition
{
public:
    explicit AnswerCondition(std::shared_ptr<std::function<bool()>> answer) : mAnswer(std::move(answer)) {}
    AnswerCondition(const AnswerCondition& other) = default;

    void SaveSubclassToDictionary(QVariantMap&) const override {}
    void LoadSubclassFromDictionary(const QVariantMap&) override {}
    int CompareWithSame(const CBaseCondition&) const override { return 0; }
    std::unique_ptr<CBaseCondition> Clone() const override { return std::make_unique<AnswerCondition>(*this); }
    ConditionType GetConditionType() const override { return ConditionType::Calculation; }
    bool ConditionTrue() override { return (*mAnswer)(); }
    QString GetDescription() const override { return QStringLiteral("answer"); }

private:
    std::shared_ptr<std::function<bool()>> mAnswer;
};

inline std::unique_ptr<CBaseCondition> Answer(std::function<bool()> answer)
{
    return std::make_unique<AnswerCondition>(std::make_shared<std::function<bool()>>(std::move(answer)));
}
