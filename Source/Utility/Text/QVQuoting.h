// Quoting a text so that another language's source reads it back as the same text.
#pragma once

#include <QString>

namespace qvr
{

QString shellQuotedArgument(const QString& text);
QString qvr_appleScriptQuotedArgument(const QString& text);
QString qvr_javaScriptQuotedArgument(const QString& text);
QString qvr_JSONQuotedArgument(const QString& text);
QString swiftQuotedString(const QString& text);

} // namespace qvr
