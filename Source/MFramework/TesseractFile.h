// One OCR language-data file: its category (Languages, Scripts or Custom), file name, display
// name, and, from the index, its size and digest; where it lives in the data folder and whether
// it is there, being downloaded (an empty placeholder) or ready. A plain value: its state
// members read the disk each time.
#pragma once

#include <cstdint>
#include <optional>

#include <QString>
#include <QUrl>

extern const QString kTesseractDataFiles;          // "Tesseract Trained Data"
extern const QString kTesseractLanguagesCategory;  // "Languages"
extern const QString kTesseractScriptsCategory;    // "Scripts"
extern const QString kTesseractCustomsCategory;    // "Custom"
extern const QString kTesseractExtension;          // "traineddata"
extern const QString kTesseractDotExtension;       // ".traineddata"
extern const QString kEnglishPathname;             // "eng.traineddata"

class TesseractFile
{
public:
    QString category;
    QString pathname;
    QString name;
    int64_t size = 0;
    std::optional<QString> md5;

    // An index line of `category`; nullopt when it does not parse, names the orientation or a
    // vertical-text file, or names anything but a plain file.
    static std::optional<TesseractFile> tesseractFileWithCategoryLine(const QString& category, const QString& line);
    static TesseractFile tesseractFileWithCategoryPathname(const QString& category, const QString& pathname);
    static TesseractFile tesseractFileWithURL(const QUrl& fileURL);
    // "Category/short" (English for anything else).
    static TesseractFile tesseractFileWithLanguage(const QString& language);

    // The data folder in the application-support folder (created when missing).
    static QString DataFolder();

    QString parentPath() const;
    QString fullPath() const;
    QString fullLanguage() const;
    QString shortLanguage() const;
    bool exists() const;
    bool downloading() const;
    bool ready() const;
    std::optional<QString> error() const;
    QString sizemb() const;
    QString description() const;
    QString displayTitleForFullName(bool fullName) const;
    QString shortDisplayTitle() const { return displayTitleForFullName(false); }
    QString fullNameDisplayTitle() const { return displayTitleForFullName(true); }
};
