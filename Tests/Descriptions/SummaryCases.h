// The table steps the action summary tests share: saved settings loaded as the editor loads
// them, and each case's title and body compared exactly.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Actions/Framework/HBaseAction.h"
#include "Descriptions/HBaseActionDescription.h"
#include "XCAF/XErrorHandler.h"

namespace SummaryCases
{
struct SummaryCase
{
    const char* what;
    QVariantMap settings;
    std::string title; // empty: not checked
    std::string body;
};

inline std::unique_ptr<HBaseAction> Load(const QVariantMap& settings)
{
    try
    {
        auto action = HBaseAction::CreateFromPropertyList(settings);
        EXPECT_TRUE(action) << settings.value("MacroActionType").toString().toStdString();
        return action;
    }
    catch (const XException& exception)
    {
        ADD_FAILURE() << "refused: " << exception.Message().toStdString();
        return nullptr;
    }
}

inline void CheckSummaries(const std::vector<SummaryCase>& cases)
{
    for (const SummaryCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto action = Load(c.settings);
        if (!action)
            continue;
        if (!c.title.empty())
        {
            EXPECT_EQ(HBaseActionDescription::GetActionHTMLDescriptionString(*action).toStdString(), c.title);
        }
        EXPECT_EQ(HBaseActionDescription::GetActionExtraHTML(*action).toStdString(), c.body);
    }
}

// `base` with `more` set over it.
inline QVariantMap With(QVariantMap base, std::initializer_list<std::pair<const char*, QVariant>> more)
{
    for (const auto& [key, value] : more)
        base.insert(key, value);
    return base;
}
} // namespace SummaryCases
