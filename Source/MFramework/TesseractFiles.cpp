#include "MFramework/TesseractFiles.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "MFramework/TesseractDownload.h"
#include "Platform/Clock.h"

namespace
{

std::shared_ptr<TesseractFiles> gShared;

void SortByDisplayName(std::vector<TesseractFile>& files)
{
    std::stable_sort(files.begin(), files.end(), [](const TesseractFile& a, const TesseractFile& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
}

} // namespace

TesseractFiles::TesseractFiles()
{
    const QString index = TesseractDownload::Index();
    i_languages = readIndex(index, kTesseractLanguagesCategory);
    i_scripts = readIndex(index, kTesseractScriptsCategory);
    i_customs = readFolder(kTesseractCustomsCategory);
}

std::shared_ptr<TesseractFiles> TesseractFiles::tesseractFiles()
{
    if (!gShared)
    {
        gShared = std::make_shared<TesseractFiles>();
        Platform::Clock::Get().After(1.0, [] { gShared.reset(); });
    }
    return gShared;
}

std::vector<TesseractFile> TesseractFiles::readIndex(const QString& text, const QString& category)
{
    std::vector<TesseractFile> files;
    bool inSection = false;
    for (const QString& line : text.split(QLatin1Char('\n')))
    {
        if (line.isEmpty())
            continue;
        if (!line.contains(QLatin1Char(':')))
        {
            inSection = line == category;
            continue;
        }
        if (!inSection)
            continue;
        if (std::optional<TesseractFile> file = TesseractFile::tesseractFileWithCategoryLine(category, line))
        {
            if (file->exists())
                i_anyDownloaded = true;
            files.push_back(std::move(*file));
        }
    }
    SortByDisplayName(files);
    return files;
}

std::vector<TesseractFile> TesseractFiles::readFolder(const QString& subfolder)
{
    std::vector<TesseractFile> files;
    const QFileInfoList items =
        QDir(TesseractFile::DataFolder() + QLatin1Char('/') + subfolder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& item : items)
        if (item.suffix() == kTesseractExtension)
        {
            files.push_back(TesseractFile::tesseractFileWithURL(QUrl::fromLocalFile(item.filePath())));
            i_anyDownloaded = true;
        }
    SortByDisplayName(files);
    return files;
}
