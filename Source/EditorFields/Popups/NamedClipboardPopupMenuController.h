// The pop-up of the panes that read or write a clipboard: the screen, the system clipboard, the
// trigger clipboard (each only when the owner offers it), the named clipboards of the clipboard
// store, or a new named clipboard. The choice is a UID string; between openings the pop-up holds
// only its item, and every opening lists the named clipboards as they are now. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>
#include <QString>

class CSClipboardDataSet;
class NamedClipboardPopupMenuController;
class QVMenu;
class QVMenuItem;
class QVPopUpButton;

class NamedClipboardPopupMenuProtocol
{
public:
    enum Display : int32_t
    {
        kDisplayScreen = 0,
        kDisplaySystemClipboard = 1,
        kDisplayTriggerClipboard = 2,
    };
    virtual ~NamedClipboardPopupMenuProtocol() = default;
    virtual bool namedClipboardPopupMenuDisplay(NamedClipboardPopupMenuController* popup,
                                                int32_t display) = 0;
    virtual void namedClipboardPopupMenuSelectNamedClipboard(NamedClipboardPopupMenuController* popup,
                                                             const QString& uid) = 0;
};

class NamedClipboardPopupMenuController : public QObject
{
    Q_OBJECT
public:
    // `owner` is a QObject adopting NamedClipboardPopupMenuProtocol, held weakly.
    explicit NamedClipboardPopupMenuController(QVPopUpButton* button, QObject* owner = nullptr,
                                               QObject* parent = nullptr);

    QVPopUpButton* namedClipboardPopUpButton() const;
    QObject* controller() const { return i_controller; }
    void setController(QObject* owner) { i_controller = owner; }

    void setNamedClipboardUID(const QString& uid);
    const QString& namedClipboardUID() const { return i_namedClipboardUID; }
    bool displayScreen() const;
    bool displaySystemClipboard() const;
    bool displayTriggerClipboard() const;

    QVMenuItem* menuItemForNamedClipboardUID(const QString& uid);
    QVMenuItem* menuItemForNewNamedClipboard();
    void resetMenu(QVMenu* menu);
    void updateTitle();

    Q_INVOKABLE void doSelectNamedClipboard(QObject* sender);
    Q_INVOKABLE void doSelectNewNamedClipboard(QObject* sender);

    // What makes the new named clipboard: the clipboards preference pane, which sits above the
    // fields, installs it (PreferencesClipboardsController::newClipboard). None: the pane is
    // not available, and New… makes nothing.
    static void SetNewClipboardHook(std::function<std::shared_ptr<CSClipboardDataSet>()> hook);

private:
    void popupButtonWillPopUp();
    bool Displays(int32_t display) const;
    NamedClipboardPopupMenuProtocol* Owner() const;
    void ResizeToFit();

    QPointer<QVPopUpButton> mButton;
    bool i_configured = false;
    QPointer<QObject> i_controller;
    int i_previousSelectedItem = 0;
    QString i_namedClipboardUID;
};
