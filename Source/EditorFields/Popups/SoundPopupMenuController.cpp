#include "EditorFields/Popups/SoundPopupMenuController.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>

#include "EditorKit/FilePanelSheets.h"
#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVOpenPanel.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVWindow.h"
#include "Utility/Files/QVPathExtension.h"
#include "XCAF/XAlias.h"
#include "XCAF/XErrorHandler.h"

namespace
{
constexpr int64_t kSoundMarkerTag = 99;

std::optional<QStringList>& SoundFoldersOverride()
{
    static std::optional<QStringList> folders;
    return folders;
}

// What the play-sound action decodes.
const char* const kPlayableSoundTypes[] = {"audio/x-wav",        "audio/vnd.wave",   "audio/ogg",
                                           "audio/x-vorbis+ogg", "audio/x-opus+ogg", "audio/flac",
                                           "audio/x-flac",       "audio/mpeg"};

bool IsPlayableType(const QMimeType& type)
{
    for (const char* name : kPlayableSoundTypes)
        if (type.inherits(QString::fromLatin1(name)))
            return true;
    return false;
}
} // namespace

QStringList SoundPopupMenuController::SoundFolders()
{
    if (SoundFoldersOverride())
        return *SoundFoldersOverride();
    return {QStringLiteral("/usr/share/sounds/freedesktop/stereo"), QStringLiteral("/usr/share/sounds"),
            QStringLiteral("~/.local/share/sounds"), QStringLiteral("~/Sounds")};
}

void SoundPopupMenuController::SetSoundFoldersForTesting(std::optional<QStringList> folders)
{
    SoundFoldersOverride() = std::move(folders);
}

bool SoundPopupMenuController::IsPlayableSoundFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    // The name decides when it names a type; only a name that says nothing has its content read.
    return IsPlayableType(QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchDefault));
}

SoundPopupMenuController::SoundPopupMenuController(QVPopUpButton* button, QObject* delegate, QObject* parent)
    : QObject(parent), mButton(button), i_delegate(delegate)
{
    if (!mButton)
        return;
    if (QVMenuItem* marker = mButton->menu()->itemWithTag(kSoundMarkerTag))
        i_firstSoundIndex = int(mButton->menu()->actions().indexOf(marker)) + 1;
    mWillPopUp =
        connect(mButton, &QVPopUpButton::willPopUp, this, &SoundPopupMenuController::popupButtonWillPopUp);
}

SoundPopupMenuProtocol* SoundPopupMenuController::Delegate() const
{
    return dynamic_cast<SoundPopupMenuProtocol*>(i_delegate.data());
}

QString SoundPopupMenuController::CurrentSound() const
{
    SoundPopupMenuProtocol* delegate = Delegate();
    return delegate ? delegate->currentSoundForSoundPopupMenuController(
                          const_cast<SoundPopupMenuController*>(this))
                    : QString();
}

void SoundPopupMenuController::ResizeToFit()
{
    if (mButton)
        qvr::qvr_resizePopUpButtonHorizontallyToFit(mButton);
}

void SoundPopupMenuController::setInitialButtonDisplayByName(bool byName)
{
    i_byName = byName;
    if (SoundPopupMenuProtocol* delegate = Delegate())
        i_systemBeepSound = delegate->systemBeepNameForSoundPopupMenuController(this);
    if (!mButton)
        return;
    qvr::qvr_removeItemsWithTag(mButton->menu(), 0);
    const QString current = CurrentSound();
    if (!current.isEmpty())
        mButton->menu()->insertAction(mButton->menu()->actions().value(i_firstSoundIndex),
                                      menuItemForSound(current));
    reselectSoundMenu();
    ResizeToFit();
}

QSet<QString> SoundPopupMenuController::sounds() const
{
    QSet<QString> found;
    for (const QString& folder : SoundFolders())
    {
        const QDir listed(XAlias::ExpandTilde(folder));
        for (const QString& name : listed.entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden))
        {
            const QString path = folder + u'/' + name;
            if (!IsPlayableSoundFile(listed.filePath(name)))
                continue;
            found.insert(i_byName ? qvr::displayName(path) : path);
        }
    }
    return found;
}

QString SoundPopupMenuController::displayNameForSound(const QString& sound) const
{
    if (sound == i_systemBeepSound)
    {
        SoundPopupMenuProtocol* delegate = Delegate();
        return delegate ? delegate->systemBeepDisplayNameForSoundPopupMenuController(
                              const_cast<SoundPopupMenuController*>(this))
                        : sound;
    }
    if (i_byName)
        return sound;
    return qvr::displayName(sound);
}

QVMenuItem* SoundPopupMenuController::menuItemForSound(const QString& sound)
{
    auto* item = new QVMenuItem(displayNameForSound(sound), "doSound:", QString(),
                                mButton ? mButton->menu() : nullptr);
    item->setTarget(this);
    item->setRepresentedObject(sound);
    if (sound == i_systemBeepSound)
    {
        // Slanted, as the standard menu font leaned by a quarter.
        QFont slanted = item->font();
        slanted.setItalic(true);
        item->setFont(slanted);
    }
    return item;
}

int SoundPopupMenuController::comparePath(const QString& a, const QString& b) const
{
    const int byName = displayNameForSound(a).compare(displayNameForSound(b), Qt::CaseInsensitive);
    if (byName != 0)
        return byName;
    return a.compare(b);
}

void SoundPopupMenuController::reselectSoundMenu()
{
    if (!mButton)
        return;
    const QString current = CurrentSound();
    const QList<QAction*> actions = mButton->menu()->actions();
    int selected = -1;
    for (qsizetype index = 0; index < actions.size() && selected < 0; ++index)
    {
        auto* item = qobject_cast<QVMenuItem*>(actions[index]);
        if (!item || item->isSeparator())
            continue;
        if (current.isEmpty() ? item->target() == this && item->action() == "doNoneSound:"
                              : item->representedObject().typeId() == QMetaType::QString &&
                                    item->representedObject().toString() == current)
            selected = int(index);
    }
    if (selected < 0)
    {
        QVAssertFailed("selected >= 0");
        selected = 0;
    }
    mButton->selectItemAtIndex(selected);
}

void SoundPopupMenuController::addSoundMenuItemFor(const QString& path)
{
    QVAssertText(!i_byName, "!i_byName");
    if (!mButton)
        return;
    QVMenu* menu = mButton->menu();
    const QList<QAction*> actions = menu->actions();
    qsizetype index = 0;
    for (; index < actions.size(); ++index)
    {
        QAction* action = actions[index];
        if (action->isSeparator())
            break;
        auto* item = qobject_cast<QVMenuItem*>(action);
        const QVariant object = item ? item->representedObject() : QVariant();
        if (object.typeId() != QMetaType::QString || comparePath(object.toString(), path) >= 0)
            break;
    }
    menu->insertAction(actions.value(index), menuItemForSound(path));
}

void SoundPopupMenuController::popupButtonWillPopUp()
{
    // Once: later openings show the list as built now.
    disconnect(mWillPopUp);
    if (!mButton)
        return;
    const QString current = CurrentSound();
    QSet<QString> found = sounds();
    found.insert(i_systemBeepSound);
    if (!current.isEmpty())
        found.insert(current);
    QStringList sorted(found.begin(), found.end());
    if (i_byName)
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    else
        std::sort(sorted.begin(), sorted.end(),
                  [this](const QString& a, const QString& b) { return comparePath(a, b) < 0; });
    QVMenu* menu = mButton->menu();
    qvr::qvr_removeItemsWithTag(menu, 0);
    QAction* before = menu->actions().value(i_firstSoundIndex);
    for (const QString& sound : sorted)
        menu->insertAction(before, menuItemForSound(sound));
    reselectSoundMenu();
}

void SoundPopupMenuController::doSound(QObject* sender)
{
    ResizeToFit();
    auto* item = qobject_cast<QVMenuItem*>(sender);
    if (item)
        if (SoundPopupMenuProtocol* delegate = Delegate())
            delegate->soundPopupMenuControllerSetSound(this, item->representedObject().toString());
}

void SoundPopupMenuController::doNoneSound(QObject*)
{
    ResizeToFit();
    if (SoundPopupMenuProtocol* delegate = Delegate())
        delegate->soundPopupMenuControllerSetSound(this, QStringLiteral(""));
}

void SoundPopupMenuController::doOtherSound(QObject*)
{
    QVAssertText(!i_byName, "!i_byName");
    ResizeToFit();
    auto* window = mButton ? qobject_cast<QVWindow*>(mButton->window()) : nullptr;
    auto* panel = new QVOpenPanel(window);
    panel->setObjectName(QStringLiteral("OtherSoundPanel"));
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(false);
    panel->setAllowsMultipleSelection(false);
    const QString current = CurrentSound();
    if (current != i_systemBeepSound && !current.isEmpty())
    {
        const QFileInfo file(XAlias::ExpandTilde(current));
        panel->setDirectoryURL(file.absolutePath());
        panel->setNameFieldStringValue(file.fileName());
    }
    // Any audio file may be named; the playable ones are the ones offered.
    panel->setShouldEnableURL(
        [](const QString& path)
        {
            return IsPlayableSoundFile(path) ||
                   QMimeDatabase().mimeTypeForFile(path).name().startsWith(QLatin1String("audio/"));
        });
    QPointer<QVOpenPanel> guarded(panel);
    QPointer<SoundPopupMenuController> self(this);
    qvr::qvr_safeBeginSheetModalForWindow(
        panel, window,
        [guarded, self](int response)
        {
            if (guarded && response == QVOpenPanel::kModalResponseOK && self)
            {
                guarded->orderOut();
                const QString path = guarded->URL().toLocalFile();
                if (!path.isEmpty())
                {
                    if (SoundPopupMenuProtocol* delegate = self->Delegate())
                        delegate->soundPopupMenuControllerSetSound(self, path);
                    bool listed = false;
                    if (self->mButton)
                        for (QAction* action : self->mButton->menu()->actions())
                            if (auto* item = qobject_cast<QVMenuItem*>(action);
                                item && item->representedObject().typeId() == QMetaType::QString &&
                                item->representedObject().toString() == path)
                                listed = true;
                    if (!listed)
                        self->addSoundMenuItemFor(path);
                }
            }
            if (guarded)
                guarded->deleteLater();
            if (self)
                self->reselectSoundMenu();
        });
}
