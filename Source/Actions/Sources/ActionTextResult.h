// The text a text action read: the text (nullopt when nothing could be read), a text to show in
// any case, the styled form, and the clipboard data set it came from (when kept).
#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "MFramework/XClipboardDataSet.h"
#include "Utility/Text/QVStyledText.h"

class ActionTextResult
{
public:
    ActionTextResult() = default;
    explicit ActionTextResult(const std::optional<QString>& text)
        : text(text), alwaysText(text.value_or(QString())),
          attributedText(QVStyledText::FromPlain(text.value_or(QString())))
    {
    }
    ActionTextResult& operator=(const std::optional<QString>& newText)
    {
        *this = ActionTextResult(newText);
        return *this;
    }

    std::optional<QString> text;
    QString alwaysText;
    std::optional<QVStyledText> attributedText;
    std::shared_ptr<XClipboardDataSet> clipboardDataSet;
};
