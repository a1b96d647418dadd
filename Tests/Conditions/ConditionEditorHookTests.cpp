#include <gtest/gtest.h>

#include "Actions/Sources/ActionImageSource.h"
#include "Conditions/CBaseCondition.h"
#include "Conditions/CMacroCondition.h"
#include "Conditions/CScriptCondition.h"
#include "Macros/MMacroGroup.h"

namespace
{
TEST(ConditionEditorHooks, ExecutingKindsAreForMacrosOnly)
{
    const QString groupUID = QStringLiteral("5B1A0000-0000-4000-8000-0000000000D1");
    const QString macroUID = QStringLiteral("5B1A0000-0000-4000-8000-0000000000D2");
    MMacroGroup group(QVariantMap{
        {"Name", "Tools"}, {"UID", groupUID},
        {"Macros", QVariantList{QVariantMap{{"Name", "M"}, {"UID", macroUID}, {"Triggers", QVariantList{}}, {"Actions", QVariantList{}}}}}});
    const struct
    {
        const char* what;
        QString uid;
        bool executingAllowed;
    } cases[] = {
        {"a group", groupUID, false},
        {"a macro", macroUID, true},
        {"a deleted macro", QStringLiteral("5B1A0000-0000-4000-8000-0000000000DF"), true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CMacroCondition condition;
        condition.mUID = c.uid;
        for (int kind = CMacroCondition::kIsEnabled; kind <= CMacroCondition::kIsNotExecuting; ++kind)
        {
            const bool executing = kind == CMacroCondition::kIsExecuting || kind == CMacroCondition::kIsNotExecuting;
            EXPECT_EQ(condition.MacroConditionTypeAllowed(CMacroCondition::Kind(kind)), !executing || c.executingAllowed)
                << kind;
        }
    }
}

TEST(ConditionEditorHooks, ScriptSourceKindsAlternateTextAndFile)
{
    const struct
    {
        int kind;
        bool text;
    } cases[] = {{0, true}, {1, false}, {2, true}, {7, false}, {8, true}, {9, false}, {10, true}, {11, true}};
    for (const auto& c : cases)
    {
        CScriptCondition condition;
        condition.mSourceKind = CScriptCondition::SourceKind(c.kind);
        EXPECT_EQ(condition.ScriptSourceIsText(), c.text) << c.kind;
    }
}

TEST(ConditionEditorHooks, OnlyAnImageSourceOfKindImageHoldsARawImage)
{
    ActionImageSource source;
    source.SetImage(QVImage::Drawn(QSizeF(4, 4), [](QPainter& painter, const QRectF& rect) { painter.fillRect(rect, Qt::red); }));
    for (int kind = 0; kind <= int(ActionImageSourceType::Screen); ++kind)
    {
        source.SetType(ActionImageSourceType(kind));
        EXPECT_EQ(source.GetRawImage().has_value(), kind == int(ActionImageSourceType::Image)) << kind;
    }
}
} // namespace
