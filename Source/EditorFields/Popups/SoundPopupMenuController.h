// The pop-up of the panes that play a sound: the sounds of the four sound folders, the owner's
// system-beep entry, no sound, or any other audio file picked with an open panel. The owner holds
// the sound as a string (a path, "~" kept where the folder is written so; a name in by-name mode;
// its system-beep value; or "" for none) and is asked for it each time.
//
// The pop-up's menu holds the fixed items of its layout, each tagged other than 0 (one with
// action doNoneSound: and one with doOtherSound:, both aimed at the controller, and optionally a
// marker tagged 99 after which the sounds go); every sound item is tagged 0. The full list is
// built at the first opening, once for the controller's life. Main thread.
#pragma once

#include <optional>

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

class QVMenuItem;
class QVPopUpButton;
class SoundPopupMenuController;

class SoundPopupMenuProtocol
{
public:
    virtual ~SoundPopupMenuProtocol() = default;
    virtual QString systemBeepNameForSoundPopupMenuController(SoundPopupMenuController* popup) = 0;
    virtual QString systemBeepDisplayNameForSoundPopupMenuController(SoundPopupMenuController* popup) = 0;
    virtual QString currentSoundForSoundPopupMenuController(SoundPopupMenuController* popup) = 0;
    virtual void soundPopupMenuControllerSetSound(SoundPopupMenuController* popup, const QString& sound) = 0;
};

class SoundPopupMenuController : public QObject
{
    Q_OBJECT
public:
    // `delegate` is a QObject adopting SoundPopupMenuProtocol, held weakly. The button's menu
    // already holds its fixed items.
    explicit SoundPopupMenuController(QVPopUpButton* button, QObject* delegate = nullptr,
                                      QObject* parent = nullptr);

    // The folders searched, in order, as written (tilde expanded only for listing).
    static QStringList SoundFolders();
    // Tests: other folders in place of those; none restores them.
    static void SetSoundFoldersForTesting(std::optional<QStringList> folders);
    // A file this system's play-sound action plays: WAV, Ogg (Vorbis, Opus), FLAC or MP3, by
    // its name, else by its content.
    static bool IsPlayableSoundFile(const QString& path);

    void setInitialButtonDisplayByName(bool byName);
    QSet<QString> sounds() const;
    QString displayNameForSound(const QString& sound) const;
    QVMenuItem* menuItemForSound(const QString& sound);
    int comparePath(const QString& a, const QString& b) const;
    void reselectSoundMenu();
    void addSoundMenuItemFor(const QString& path);
    int firstSoundIndex() const { return i_firstSoundIndex; }

    Q_INVOKABLE void doSound(QObject* sender);
    Q_INVOKABLE void doNoneSound(QObject* sender);
    Q_INVOKABLE void doOtherSound(QObject* sender);

private:
    void popupButtonWillPopUp();
    SoundPopupMenuProtocol* Delegate() const;
    QString CurrentSound() const;
    void ResizeToFit();

    QPointer<QVPopUpButton> mButton;
    QPointer<QObject> i_delegate;
    bool i_byName = false;
    QString i_systemBeepSound;
    int i_firstSoundIndex = 0;
    QMetaObject::Connection mWillPopUp;
};
