#include "MFramework/TesseractFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "Defines/QVPreferences.h"
#include "MFramework/TesseractFiles.h"
#include "Platform/Platform.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"

const QString kTesseractDataFiles = QStringLiteral("Tesseract Trained Data");
const QString kTesseractLanguagesCategory = QStringLiteral("Languages");
const QString kTesseractScriptsCategory = QStringLiteral("Scripts");
const QString kTesseractCustomsCategory = QStringLiteral("Custom");
const QString kTesseractExtension = QStringLiteral("traineddata");
const QString kTesseractDotExtension = QStringLiteral(".traineddata");
const QString kEnglishPathname = QStringLiteral("eng.traineddata");

namespace
{

bool IsPlainFileName(const QString& name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/')) &&
           !name.contains(QChar(u'\0'));
}

QString WithoutExtension(const QString& pathname)
{
    return qvr::stringByRemovingSuffix(pathname, kTesseractDotExtension);
}

} // namespace

std::optional<TesseractFile> TesseractFile::tesseractFileWithCategoryLine(const QString& category, const QString& line)
{
    static const QRegularExpression entry(
        QStringLiteral("^(\\d+):([a-f0-9]+):\\d+:[a-f0-9]+:([^:]+.traineddata):([^:]+)$"));
    static const QRegularExpression dropped(QStringLiteral("^osd[.]|_vert[.]"));
    const QRegularExpressionMatch match = entry.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    const QString pathname = match.captured(3);
    if (dropped.match(pathname).hasMatch() || !IsPlainFileName(pathname))
        return std::nullopt;
    bool ok = false;
    const qlonglong size = match.captured(1).toLongLong(&ok); // refuses what overflows 64 bits
    if (!ok)
        return std::nullopt;
    TesseractFile file;
    file.category = category;
    file.pathname = pathname;
    file.name = match.captured(4);
    file.size = size;
    file.md5 = match.captured(2);
    return file;
}

TesseractFile TesseractFile::tesseractFileWithCategoryPathname(const QString& category, const QString& pathname)
{
    // The editor shows sizes and names of what it may download: those come from the index.
    if (Platform::GetProcessRole() == Platform::ProcessRole::Editor &&
        (category == kTesseractLanguagesCategory || category == kTesseractScriptsCategory))
    {
        const std::shared_ptr<TesseractFiles> index = TesseractFiles::tesseractFiles();
        const std::vector<TesseractFile>& listed =
            category == kTesseractLanguagesCategory ? index->languages() : index->scripts();
        for (const TesseractFile& entry : listed)
            if (entry.pathname == pathname)
                return entry;
    }
    TesseractFile file;
    file.category = category;
    file.pathname = pathname;
    file.name = WithoutExtension(pathname).replace(QLatin1Char('_'), QLatin1Char(' '));
    return file;
}

TesseractFile TesseractFile::tesseractFileWithURL(const QUrl& fileURL)
{
    const QFileInfo info(fileURL.toLocalFile());
    return tesseractFileWithCategoryPathname(info.dir().dirName(), info.fileName());
}

TesseractFile TesseractFile::tesseractFileWithLanguage(const QString& language)
{
    static const QRegularExpression form(QStringLiteral("^([^/]+)/([^/]+)$"));
    const QRegularExpressionMatch match = form.match(language);
    const QString category = match.hasMatch() ? match.captured(1) : kTesseractLanguagesCategory;
    QString pathname = kEnglishPathname;
    if (match.hasMatch() && (category == kTesseractLanguagesCategory || category == kTesseractScriptsCategory ||
                             category == kTesseractCustomsCategory))
        pathname = match.captured(2) + kTesseractDotExtension;
    return tesseractFileWithCategoryPathname(category, pathname);
}

QString TesseractFile::DataFolder()
{
    return QVPreferences::FilePath(kTesseractDataFiles);
}

QString TesseractFile::parentPath() const
{
    return DataFolder() + QLatin1Char('/') + category;
}

QString TesseractFile::fullPath() const
{
    return parentPath() + QLatin1Char('/') + pathname;
}

QString TesseractFile::fullLanguage() const
{
    return category + QLatin1Char('/') + shortLanguage();
}

QString TesseractFile::shortLanguage() const
{
    return WithoutExtension(pathname);
}

bool TesseractFile::exists() const
{
    return QFileInfo::exists(fullPath());
}

bool TesseractFile::downloading() const
{
    const QFileInfo info(fullPath());
    return info.exists() && info.size() == 0;
}

bool TesseractFile::ready() const
{
    const QFileInfo info(fullPath());
    return info.exists() && info.size() > 0;
}

std::optional<QString> TesseractFile::error() const
{
    const QFileInfo info(fullPath());
    if (!info.exists())
        return QStringLiteral("Language not available");
    if (info.size() == 0)
        return QStringLiteral("Language is currently downloading");
    return std::nullopt;
}

QString TesseractFile::sizemb() const
{
    if (size > 9999999)
        return QVFormat("%ld MB", long(size / 1000000));
    return QVFormat("%3.1f MB", double(size) / 1000000.0);
}

QString TesseractFile::description() const
{
    return QVFormat("<TesseractFile %@/%@ (%@)>", category, pathname, sizemb());
}

QString TesseractFile::displayTitleForFullName(bool fullName) const
{
    const QFileInfo info(fullPath());
    const bool present = info.exists();
    const bool isDownloading = present && info.size() == 0;
    if (fullName)
    {
        if (isDownloading)
            return QVFormat(qvr::localized(QStringLiteral("TesseractMenuNameFullNameDownloading")), category, name);
        if (present)
            return QVFormat(qvr::localized(QStringLiteral("TesseractMenuNameFullName")), category, name);
        return QVFormat(qvr::localized(QStringLiteral("TesseractMenuNameFullNameSize")), category, name, sizemb());
    }
    if (isDownloading)
        return QVFormat(qvr::localized(QStringLiteral("TesseractMenuNameNameDownloading")), name, sizemb());
    if (present)
        return QVFormat(qvr::localized(QStringLiteral("TesseractMenuNameName")), name);
    return QVFormat(qvr::localized(QStringLiteral("TesseractMenuNameNameSize")), name, sizemb());
}
