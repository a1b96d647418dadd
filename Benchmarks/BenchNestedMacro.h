// A macro of 200 actions nested five deep (Group, If, For Each, While, Repeat, each holding 39
// leaf actions and the next container) in a group of its own, as the summary benchmarks load it.
#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace BenchNestedMacro
{
inline QVariantMap Leaf(int index)
{
    if (index % 2 == 0)
        return {{"MacroActionType", "Comment"}, {"Title", QStringLiteral("Step %1").arg(index)}, {"Text", ""}};
    return {{"MacroActionType", "Pause"}, {"Time", "0.5"}};
}

// 39 leaves and the next container at each of five levels: 200 actions.
inline QVariantList Level(int depth, int& counter)
{
    QVariantList actions;
    for (int i = 0; i < 39; ++i)
        actions << Leaf(counter++);
    if (depth == 5)
    {
        actions << Leaf(counter++);
        return actions;
    }
    const QVariantMap calculation{{"ConditionList", QVariantList{QVariantMap{{"ConditionType", "Calculation"}, {"Text", "1"}}}},
                                  {"ConditionListMatch", "All"}};
    const QVariantList inner = Level(depth + 1, counter);
    switch (depth)
    {
    case 1:
        actions << QVariantMap{{"MacroActionType", "IfThenElse"}, {"Conditions", calculation}, {"ThenActions", inner},
                               {"ElseActions", QVariantList{}}};
        break;
    case 2:
        actions << QVariantMap{{"MacroActionType", "For"}, {"Variable", "Item"},
                               {"Collections", QVariantMap{{"CollectionList", QVariantList{QVariantMap{{"CollectionType", "Range"}}}}}},
                               {"Actions", inner}};
        break;
    case 3:
        actions << QVariantMap{{"MacroActionType", "While"}, {"Conditions", calculation}, {"Actions", inner}};
        break;
    default:
        actions << QVariantMap{{"MacroActionType", "Repeat"}, {"CountExpression", "2"}, {"Actions", inner}};
        break;
    }
    return actions;
}

inline QVariantMap GroupOfOneNestedMacro()
{
    int counter = 0;
    const QVariantList actions{QVariantMap{{"MacroActionType", "Group"}, {"Actions", Level(1, counter)}}};
    const QVariantMap macro{{"Name", "Nested"}, {"UID", "5B1A0000-0000-4000-8000-0000000000B1"},
                            {"Triggers", QVariantList{QVariantMap{{"MacroTriggerType", "HotKey"}, {"KeyCode", 0},
                                                                  {"Modifiers", 256}, {"FireType", "Pressed"}}}},
                            {"Actions", actions}};
    return {{"Name", "Bench"}, {"UID", "5B1A0000-0000-4000-8000-0000000000B0"}, {"Macros", QVariantList{macro}}};
}
} // namespace BenchNestedMacro
