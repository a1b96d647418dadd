// The OCR language data the editor offers: the "Languages" and "Scripts" entries of the
// download index and the data files of the Custom folder, each sorted by display name without
// regard to case. One snapshot is shared for a second after it is made, so however many menus
// are built at once the index and the folder are read once. Main thread.
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "MFramework/TesseractFile.h"

class TesseractFiles
{
public:
    TesseractFiles();

    // The shared snapshot, made when there is none; dropped one second later.
    static std::shared_ptr<TesseractFiles> tesseractFiles();

    // Some listed file is on disk, or the Custom folder holds a data file.
    bool anyDownloaded() const { return i_anyDownloaded; }
    const std::vector<TesseractFile>& languages() const { return i_languages; }
    const std::vector<TesseractFile>& scripts() const { return i_scripts; }
    const std::vector<TesseractFile>& customs() const { return i_customs; }

    // The entries of `category` in an index text.
    std::vector<TesseractFile> readIndex(const QString& text, const QString& category);
    // The data files of a subfolder of the data folder.
    std::vector<TesseractFile> readFolder(const QString& subfolder);

private:
    bool i_anyDownloaded = false;
    std::vector<TesseractFile> i_languages;
    std::vector<TesseractFile> i_scripts;
    std::vector<TesseractFile> i_customs;
};
