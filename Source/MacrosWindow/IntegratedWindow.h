// The editor's windows and panels: registered with the application delegate so that a click
// into one of them takes the key-window status from another; the Macros window also refuses
// first responders of other windows and publishes its edit state and divider positions as
// properties for the scripting interface.
#pragma once

#include "HIFramework/QVWindow.h"

class MacrosWindowController;

class IntegratedWindow : public QVWindow
{
    Q_OBJECT
    Q_PROPERTY(bool editing READ editing WRITE setEditing)
    Q_PROPERTY(int divider1 READ divider1 WRITE setDivider1)
    Q_PROPERTY(int divider2 READ divider2 WRITE setDivider2)
    // Whether the window's background shows through the gaps between its columns (the split
    // view then paints them).
    Q_PROPERTY(bool texturedBackground READ texturedBackground WRITE setTexturedBackground)
public:
    explicit IntegratedWindow(const QRectF& frame = QRectF(100, 100, 400, 300), QWidget* parent = nullptr);
    ~IntegratedWindow() override;

    Q_INVOKABLE void awakeFromNib();
    // A view of another window is refused: the window itself becomes first responder instead.
    bool makeFirstResponder(QObject* responder) override;

    // Through the Macros window controller; false, 0 and nothing for any other window.
    bool editing() const;
    void setEditing(bool editing);
    int dividerPosition(int divider) const;
    void setDivider(int divider, int position);
    int divider1() const { return dividerPosition(0); }
    void setDivider1(int position) { setDivider(0, position); }
    int divider2() const { return dividerPosition(1); }
    void setDivider2(int position) { setDivider(1, position); }
    bool texturedBackground() const { return mTexturedBackground; }
    void setTexturedBackground(bool textured) { mTexturedBackground = textured; }

private:
    MacrosWindowController* MacrosController() const;

    bool mTexturedBackground = false;
};

// A tool panel of the editor (the actions library derives from it): the same registration and
// click behaviour as the editor's windows.
class IntegratedPanel : public QVWindow
{
    Q_OBJECT
public:
    explicit IntegratedPanel(const QRectF& frame = QRectF(100, 100, 400, 300), QWidget* parent = nullptr);
    ~IntegratedPanel() override;

    Q_INVOKABLE void awakeFromNib();
};

namespace IntegratedWindowing
{
// Registers `window` with the application delegate (where there is one).
void Register(QVWindow* window);
// Whether `event` on `watched` is a left press inside `window`: then the delegate decides
// first whether the window takes the key status.
void CheckPress(QVWindow* window, QObject* watched, QEvent* event);
// Watches the application's presses for every editor window (installed once, by the first).
void WatchPresses();
} // namespace IntegratedWindowing

// The wheel in an editor window: a list nested in the editor's area that cannot scroll further
// passes the wheel to the scroll view around it.
namespace ScrollViewWithScrollWheel
{
// Installs the rule for every scroll view; the editor calls it once at launch.
void Start();
} // namespace ScrollViewWithScrollWheel
