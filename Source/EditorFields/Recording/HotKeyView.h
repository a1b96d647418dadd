// The recording field of a keystroke: while it is first responder in the key window and no menu
// is open it takes the next key through a KeyMonitor, stores it (its modifiers by the field's
// mode), sends its action and gives the focus to the next control, so one key ends the recording
// and the next Tab goes on from there; Escape alone ends it keeping the key. A pop-up beside
// it offers keys awkward to type (Tab, Return, arrows, the number pad, function keys), a submenu
// that toggles single modifiers of the key, and an item that asks for any other key. A key that
// reaches the field by the normal path, or the one that brought the focus in, is never recorded.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include <QPointer>

#include "EditorFields/Recording/KeyMonitor.h"
#include "EditorFields/Recording/KeySelectionView.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVPopUpButton.h"
#include "Utility/Keyboard/Modifiers.h"

namespace HotKeyViewModifiers
{
enum : int32_t
{
    kExclude = 0,       // only the key counts
    kInclude = 1,       // command, shift, option and control are kept
    kIncludeExtras = 2, // as 1, with the number-pad and function bits
};
} // namespace HotKeyViewModifiers

class HotKeyView : public KeySelectionView, public KeyMonitorReceiver, public QVMenuDelegate
{
    Q_OBJECT
public:
    explicit HotKeyView(const QRectF& frame = QRectF(), QWidget* parent = nullptr);
    ~HotKeyView() override;

    uint16_t keyCode() const { return mKeyCode; }
    uint32_t modifiers() const { return mModifiers; }
    int32_t includeModifiers() const { return mIncludeModifiers; }
    bool goodKey() const { return mKeyCode != kNoKeyCode; }
    void setIncludeModifiers(int32_t mode);
    // The owner shows the model's value; nothing is sent.
    void setModifiers(uint32_t modifiers, uint16_t keyCode);
    // Mode kExclude only.
    void setKeyCode(uint16_t keyCode);
    uint32_t cleanModifiers(uint32_t modifiers) const;

    // The pop-up of other keys beside the field; its menu is filled each time it opens.
    QVPopUpButton* otherKeysPopUp() const { return mMenu; }
    void setOtherKeysPopUp(QVPopUpButton* popUp);

    // Whether the field holds a monitor now (it records).
    bool isRecording() const { return mMonitor != nullptr; }
    bool isTrackingMenu() const { return mTrackingPopupMenu; }
    void setKeyTapEnable(bool enable);

    // ---- Menu actions (layout and menu selectors) ----
    Q_INVOKABLE void doPopupMenu(QObject* sender);
    Q_INVOKABLE void doOtherMenuItem(QObject* sender);
    Q_INVOKABLE void doAdjustModifierMenu(QObject* sender);

    // Key lists of the pop-up, in menu order: 32766 a separator, 32767 the end.
    static const uint16_t kMainKeys[];
    static const uint16_t kNumberPadKeys[];
    static const uint16_t kFunctionKeys[];
    // Seconds the other-key prompt shows after its item.
    static constexpr double kOtherKeyPromptTime = 3.0;

    // ---- KeySelectionView, KeyMonitorReceiver, QVMenuDelegate ----
    DrawString getDrawString() const override;
    void noteKeyAndFirstResponder(bool keyAndFirst) override;
    void clearPressed() override;
    bool becomeFirstResponder() override;
    void keyDown(const QVKeyEvent& event) override;
    void keyMonitorGotModifiers(KeyMonitor& monitor, uint32_t modifiers, uint16_t keyCode) override;
    void menuNeedsUpdate(QVMenu* menu) override;

    // At the first focus of a field while the accessibility permission is missing: the Macros
    // window that holds the field shows its accessibility warning.
    void warnIfAccessibilityOff();

    // Any menu of the application opened or closed (the pop-up's included).
    void menuDidBeginTracking();
    void menuDidEndTracking();

private:
    void FillMenu(QVMenu* menu, const uint16_t* codes, int keyFormat);
    void AddSubmenu(QVMenu* menu, const QString& title, const uint16_t* codes);
    void AddAdjustModifiers(QVMenu* menu);
    void AddAdjustModifierItem(QVMenu* menu, const QString& title, uint32_t bit);
    void SendTheAction();
    // A recording ended by a key: the focus moves on.
    void LeaveAfterRecording();
    static constexpr uint16_t kEscapeKeyCode = 53;

    uint16_t mKeyCode = kNoKeyCode;
    uint32_t mModifiers = 0;
    int32_t mIncludeModifiers = HotKeyViewModifiers::kInclude;
    uint32_t mMenuModifiers = 0;
    QPointer<QVPopUpButton> mMenu;
    bool mWarnedAboutAccessibility = false;
    bool mTrackingPopupMenu = false;
    double mOtherMenuSelectionTime = 0;
    std::shared_ptr<KeyMonitor> mMonitor;
};
