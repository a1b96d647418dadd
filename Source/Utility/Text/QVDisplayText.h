// Texts shown to the user: durations, time saved, counts, rating stars, the computer's name,
// and short summaries of longer texts.
#pragma once

#include <cstdint>

#include <QString>

namespace qvr
{

QString stringWithTimeInSeconds(unsigned long seconds);
QString stringWithTimeSaved(double seconds);
QString stringWithNumber(int32_t count, const QString& singleFormatKey, const QString& pluralFormatKey);
QString stringWithRatingStars(unsigned rating, bool full);
QString computerName();
QString qvr_cleanName(const QString& text);
QString qvr_summaryText(const QString& text, qsizetype maximumLength);
QString qvr_uppercaseFirstString(const QString& text);
QString qvr_stringByReversingCharacters(const QString& text);
bool qvr_containsNonWhiteSpace(const QString& text);

} // namespace qvr
