// Stand-in: the named clipboards of the clipboard store and "New Named Clipboard…" are missing;
// the menu offers the special entries the owner allows and the current choice.
//
// The clipboard pop-up of a pane: the screen, the system clipboard, the trigger clipboard or a
// named clipboard, one string each. Between openings it holds only the current choice.
// Main thread only.
#pragma once

#include <cstdint>

#include <QObject>
#include <QPointer>
#include <QString>

#include "HIFramework/QVMenu.h"

class NamedClipboardPopupMenuController;
class QVPopUpButton;

class NamedClipboardPopupMenuProtocol
{
public:
    virtual ~NamedClipboardPopupMenuProtocol() = default;
    // Display kinds: 0 the screen, 1 the system clipboard, 2 the trigger clipboard.
    virtual bool namedClipboardPopupMenuDisplay(NamedClipboardPopupMenuController* popup, int32_t kind) = 0;
    virtual void namedClipboardPopupMenuSelectNamedClipboard(NamedClipboardPopupMenuController* popup,
                                                             const QString& uid) = 0;
};

class NamedClipboardPopupMenuController : public QObject, public QVMenuDelegate
{
    Q_OBJECT
public:
    explicit NamedClipboardPopupMenuController(QVPopUpButton* button, QObject* parent = nullptr);
    ~NamedClipboardPopupMenuController() override;

    NamedClipboardPopupMenuProtocol* controller() const { return mController; }
    void setController(NamedClipboardPopupMenuProtocol* controller) { mController = controller; }
    QVPopUpButton* namedClipboardPopUpButton() const { return mButton; }

    void setNamedClipboardUID(const QString& uid);
    const QString& namedClipboardUID() const { return mUID; }
    void updateTitle();

    void menuNeedsUpdate(QVMenu* menu) override;
    Q_INVOKABLE void doSelectNamedClipboard(QObject* sender);

private:
    QPointer<QVPopUpButton> mButton;
    NamedClipboardPopupMenuProtocol* mController = nullptr;
    QString mUID;
    bool mConfigured = false;
};
