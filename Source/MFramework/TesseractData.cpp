#include "MFramework/TesseractData.h"

#include <functional>

#include "Defines/QVPreferences.h"
#include "MFramework/TesseractFiles.h"
#include "XCAF/XErrorHandler.h"

namespace TesseractData
{

QString FullNameDisplayTitleForLanguage(const QString& language)
{
    QVAssertText(language != kAppleTextRecognition, "![language isEqualToString:kAppleTextRecognition]");
    return TesseractFile::tesseractFileWithLanguage(language).fullNameDisplayTitle();
}

QString UpdateToDefaultValues(bool force, const QString& language)
{
    QVAssertText(language != kAppleTextRecognition, "![language isEqualToString:kAppleTextRecognition]");
    if (!force && !language.isEmpty())
        return language;
    const TesseractFile file = DefaultTesseractFile();
    return file.exists() ? file.fullLanguage() : language;
}

TesseractFile DefaultTesseractFile()
{
    const TesseractFile preferred =
        TesseractFile::tesseractFileWithLanguage(QVPreferences::Get(QVPreferences::kLastTesseractLanguageID));
    if (preferred.exists())
        return preferred;
    const std::shared_ptr<TesseractFiles> index = TesseractFiles::tesseractFiles();
    const std::vector<TesseractFile>* groups[] = {&index->languages(), &index->scripts(), &index->customs()};
    const auto first = [&](const std::function<bool(const TesseractFile&)>& wanted) -> const TesseractFile* {
        for (const std::vector<TesseractFile>* group : groups)
            for (const TesseractFile& file : *group)
                if (wanted(file))
                    return &file;
        return nullptr;
    };
    const TesseractFile* found = nullptr;
    if (index->anyDownloaded())
    {
        found = first(&TesseractFile::ready);
        if (!found)
            found = first(&TesseractFile::exists);
    }
    else
        found = first([&](const TesseractFile& file) { return file.pathname == preferred.pathname; });
    return found ? *found : preferred;
}

} // namespace TesseractData
