// The OCR language as the editor names and chooses it: a language value is a category, a slash
// and a data file's name without its extension ("Languages/eng"); the default is the language
// the user last chose when its file is there, else the first downloaded file, else the index's
// entry for the remembered language. The menus that offer the languages are the editor's
// (ActionEditors/Images/TesseractMenus). Main thread.
#pragma once

#include <QString>

#include "MFramework/TesseractFile.h"

namespace TesseractData
{
inline const QString kAppleTextRecognition = QStringLiteral("Apple Text Recognition");

// The full menu title of the language's file ("Languages: English").
QString FullNameDisplayTitleForLanguage(const QString& language);
// `language` unless `force` or it is empty; then the default file's language when that file
// exists, else `language` unchanged.
QString UpdateToDefaultValues(bool force, const QString& language);
TesseractFile DefaultTesseractFile();
} // namespace TesseractData
