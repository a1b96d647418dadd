// Helpers shared by the action tests.
#pragma once

#include <memory>

#include <QVariantMap>

#include "Actions/Framework/HBaseAction.h"
#include "Platform/QVFormat.h"
#include "XCAF/XPropertyList.h"

inline std::unique_ptr<HBaseAction> Load(const QVariantMap& dictionary)
{
    return HBaseAction::CreateFromPropertyList(dictionary);
}

inline QVariantMap Pause(const char* time = "1", qint64 identity = 0)
{
    QVariantMap pause{{"MacroActionType", "Pause"}, {"Time", time}, {"TimeOutAbortsMacro", true}};
    if (identity)
        pause.insert("ActionUID", identity);
    return pause;
}

inline QVariantMap Comment(const char* title = "note")
{
    // A comment's text is required: here in its legacy plain form.
    return QVariantMap{{"MacroActionType", "Comment"}, {"Title", title}, {"Text", "text"}};
}

// The key-for-key difference of two dictionaries, for failure messages.
inline QString DescribeDifference(const QVariantMap& expected, const QVariantMap& actual)
{
    QString text;
    QStringList keys = expected.keys() + actual.keys();
    keys.removeDuplicates();
    for (const QString& key : keys)
        if (!PlistEqual(expected.value(key), actual.value(key)))
            text += QStringLiteral("%1: expected %2, got %3; ")
                        .arg(key, QVFormat("%@", expected.value(key)), QVFormat("%@", actual.value(key)));
    return text;
}
