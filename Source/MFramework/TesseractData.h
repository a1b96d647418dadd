// The OCR language data as the editor names and chooses it. For now only the smallest part of it
// is here: a language is shown by its code, and a new action keeps its language (or takes
// English); the full names and the choice among the downloaded languages come with the OCR
// language window.
#pragma once

#include <QString>

namespace TesseractData
{
// The name a summary shows for a language code ("eng", "deu+fra").
QString FullNameDisplayTitleForLanguage(const QString& language);
// The language a new OCR action reads: `language` unless `reset` or it is empty.
QString UpdateToDefaultValues(bool reset, const QString& language);
} // namespace TesseractData
