#include "ActionEditors/Images/TesseractMenus.h"

#include <QMessageBox>
#include <QPushButton>

#include "Defines/QVPreferences.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MFramework/TesseractData.h"
#include "MFramework/TesseractDownload.h"
#include "MFramework/TesseractFiles.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{

QObject* OwnerObject(TesseractLanguageSelection* owner)
{
    return dynamic_cast<QObject*>(owner);
}

QVMenuItem* ItemForAppleVision(QVMenu* menu, TesseractLanguageSelection* owner)
{
    QVMenuItem* item = menu->addItemWithTitle(TesseractData::kAppleTextRecognition, "selectAppleVisionLanguage:");
    item->setTarget(OwnerObject(owner));
    return item;
}

QVMenuItem* ItemForFile(QVMenu* menu, TesseractLanguageSelection* owner, const TesseractFile& file, bool full)
{
    QVMenuItem* item = menu->addItemWithTitle(
        QVMenuItem::LiteralTitle(full ? file.fullNameDisplayTitle() : file.shortDisplayTitle()),
        "doTesseractLanguageSelection:");
    auto* entry = TesseractLanguageSelectionMenuEntry::tesseractLanguageSelectionMenuEntryWithTarget(
        owner, file.fullLanguage(), item);
    item->setTarget(entry);
    item->setRepresentedObject(QVariant::fromValue(static_cast<QObject*>(entry)));
    item->setEnabled(true);
    return item;
}

void AddLanguageMenu(QVMenu* menu, TesseractLanguageSelection* owner, const QString& category,
                     const std::vector<TesseractFile>& files)
{
    if (files.empty())
        return;
    menu->addItemWithTitle(category, QByteArray())->setEnabled(false);
    for (const TesseractFile& file : files)
        ItemForFile(menu, owner, file, false)->setIndentationLevel(1);
}

// The current language's item, checked; false when it has none (its file is not there).
bool AddCurrent(QVMenu* menu, TesseractLanguageSelection* owner, const QString& language)
{
    if (language == TesseractData::kAppleTextRecognition)
    {
        ItemForAppleVision(menu, owner)->setState(1);
        return true;
    }
    const TesseractFile file = TesseractFile::tesseractFileWithLanguage(language);
    if (!file.exists())
        return false;
    ItemForFile(menu, owner, file, true)->setState(1);
    return true;
}

} // namespace

TesseractLanguageSelectionMenuEntry::TesseractLanguageSelectionMenuEntry(TesseractLanguageSelection* owner,
                                                                         const QString& language, QObject* parent)
    : QObject(parent), i_targetObject(OwnerObject(owner)), i_target(owner), i_language(language)
{
}

TesseractLanguageSelectionMenuEntry* TesseractLanguageSelectionMenuEntry::tesseractLanguageSelectionMenuEntryWithTarget(
    TesseractLanguageSelection* owner, const QString& language, QObject* parent)
{
    return new TesseractLanguageSelectionMenuEntry(owner, language, parent);
}

TesseractLanguageSelection* TesseractLanguageSelectionMenuEntry::Owner() const
{
    return i_targetObject ? i_target : nullptr;
}

void TesseractLanguageSelectionMenuEntry::doTesseractLanguageSelection(QObject*)
{
    TesseractLanguageSelection* owner = Owner();
    if (!owner)
        return;
    QVAssertText(!i_language.isEmpty(), "i_language.length");
    const TesseractFile file = TesseractFile::tesseractFileWithLanguage(i_language);
    if (file.exists())
    {
        justSelectLanguage();
        return;
    }
    auto* alert = new QMessageBox(QMessageBox::Information, qvr::localized(QStringLiteral("TesseractDownloadTitle")),
                                  qvr::localized(QStringLiteral("TesseractDownloadTitle")));
    alert->setInformativeText(
        QVFormat(qvr::localized(QStringLiteral("TesseractDownloadMessage")).toUtf8().constData(), file.sizemb()));
    QPushButton* download =
        alert->addButton(qvr::localized(QStringLiteral("TesseractDownloadDefaultButton")), QMessageBox::AcceptRole);
    alert->addButton(qvr::localized(QStringLiteral("TesseractDownloadCancelButton")), QMessageBox::RejectRole);
    alert->setDefaultButton(download);
    QPointer<TesseractLanguageSelectionMenuEntry> self(this);
    qvr::qvr_safeBeginSheetModalForWindow(alert, owner->parentWindowForLanguageSheet(), [self, alert](int response) {
        if (self)
        {
            if (response == qvr::kAlertFirstButtonReturn)
                self->justSelectLanguage();
            else if (TesseractLanguageSelection* owner = self->Owner())
                owner->revertLanguagePopup();
        }
        alert->hide();
        alert->deleteLater();
    });
}

void TesseractLanguageSelectionMenuEntry::justSelectLanguage()
{
    TesseractDownload::Download(i_language);
    QVPreferences::Set(QVPreferences::kLastTesseractLanguageID, i_language);
    if (TesseractLanguageSelection* owner = Owner())
        owner->justSelectLanguage(i_language);
}

namespace TesseractData
{

void SetLanguagePopupMenuButton(QVPopUpButton* popup, TesseractLanguageSelection* owner, const QString& language)
{
    QVMenu* menu = popup ? popup->menu() : nullptr;
    if (!menu)
        return;
    menu->clear();
    menu->setAutoenablesItems(false);
    if (!AddCurrent(menu, owner, language))
        menu->addItemWithTitle(qvr::localized(QStringLiteral("TesseractSelectDownloadTrainingData")), QByteArray())
            ->setEnabled(true);
    popup->selectItemAtIndex(0);
}

void FillLanguageMenu(QVPopUpButton* popup, TesseractLanguageSelection* owner, const QString& language)
{
    QVMenu* menu = popup ? popup->menu() : nullptr;
    if (!menu)
        return;
    const std::shared_ptr<TesseractFiles> index = TesseractFiles::tesseractFiles();
    menu->clear();
    menu->setAutoenablesItems(false);
    if (!AddCurrent(menu, owner, language))
    {
        menu->addItemWithTitle(qvr::localized(QStringLiteral("Select/Download Training Data")), QByteArray())
            ->setEnabled(true);
        ItemForFile(menu, owner, DefaultTesseractFile(), true);
    }
    menu->addItem(QVMenuItem::separatorItem(menu));
    // The system recogniser would be offered here; this platform has none.
    AddLanguageMenu(menu, owner, kTesseractLanguagesCategory, index->languages());
    AddLanguageMenu(menu, owner, kTesseractScriptsCategory, index->scripts());
    AddLanguageMenu(menu, owner, kTesseractCustomsCategory, index->customs());
    popup->selectItemAtIndex(0);
}

} // namespace TesseractData
