// A window of ours: a top-level QWidget with a content view, a first responder it records
// itself, and a frame in bottom-up screen coordinates (origin at the bottom-left of the primary
// screen), converted to Qt's top-down ones in one place. The frame is the client area; what a
// window manager draws around it is not counted. Main thread only.
#pragma once

#include <functional>
#include <optional>

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include "HIFramework/QVResponder.h"

class QVView;
class QMenuBar;
class QToolBar;
class QVWindowController;
class QVTextField;
class QPainter;

// Qt has no shared field editor: each text field edits in its own line edit. A window gives its
// fields the field editor's extra behaviour through these.
struct FieldEditorHooks
{
    // Offered a paste into `field` first; true when the window took it.
    std::function<bool(QVTextField* field)> paste;
    // Draws over `field` (its own coordinates) after its editor, while the field is being edited.
    std::function<void(QVTextField* field, QPainter& painter)> drawAfterEditor;
};

class QVWindow : public QWidget, public QVResponder
{
    Q_OBJECT
public:
    explicit QVWindow(const QRectF& frame = QRectF(100, 100, 400, 300), QWidget* parent = nullptr);
    ~QVWindow() override;

    QRectF frame() const;
    // Also ends showing the window within a larger one.
    void setFrame(const QRectF& frame);
    // Keeps the window system's window at `outer` and shows only `shown`, which lies within it,
    // through a shape mask, the content view laid out at `shown` as it would fill a window of
    // that frame; `frame()` answers `shown`. A window that changes its frame at every step of an
    // animation moves only its mask and its content view, where each new size of the window
    // itself costs the window system a new buffer and a redraw of the whole window. The pointer
    // outside the shown part reaches the windows beneath.
    void setFrameShownWithin(const QRectF& shown, const QRectF& outer);
    bool isShownWithin() const { return mShownFrame.has_value(); }
    // Between bottom-up screen rectangles and Qt's top-down global ones.
    static QRectF ScreenRectFromQt(const QRect& rect);
    static QRect QtRectFromScreen(const QRectF& rect);

    // The view that fills the window (below its menu bar, when it has one); it is unflipped
    // unless replaced by a flipped one.
    QVView* contentView() const { return mContentView; }
    void setContentView(QVView* view);
    // A menu bar across the top of the window, which this platform has in place of one menu bar
    // for the whole application. The window takes it over.
    QMenuBar* menuBar() const;
    void setMenuBar(QMenuBar* bar);
    // A toolbar across the window below its menu bar; the window takes it over.
    QToolBar* toolbar() const;
    void setToolbar(QToolBar* bar);
    // The frame a window of this one's bars needs for a content view of that rectangle.
    QRectF frameRectForContentRect(const QRectF& content) const;

    QVWindowController* windowController() const;

    // The recorded first responder; the window itself when none.
    QObject* firstResponder() const;
    // Asks the current first responder to resign and `responder` (null: the window) to
    // become first responder, and records it at once, before Qt's focus follows. False when
    // either refuses; the old one stays.
    virtual bool makeFirstResponder(QObject* responder);

    // Sets the Tab order of the window's focusable views by position: rows from the top down,
    // left to right within a row.
    void recalculateKeyViewLoop();
    // A window whose controls change with what it shows can give its Tab order as a list,
    // asked at each Tab that reaches the window (a widget that takes Tab itself, a text view,
    // keeps it): Tab and Shift+Tab move to the next or previous enabled, shown control of the
    // list, round from the end to the start. None: Qt's own order.
    using KeyViewOrder = std::function<std::vector<QWidget*>()>;
    void setKeyViewOrder(KeyViewOrder order) { mKeyViewOrder = std::move(order); }

    const FieldEditorHooks& fieldEditorHooks() const { return mFieldEditorHooks; }
    void setFieldEditorHooks(FieldEditorHooks hooks) { mFieldEditorHooks = std::move(hooks); }

    bool isKeyWindow() const;
    void makeKeyWindow();
    Q_INVOKABLE void makeKeyAndOrderFront(QObject* sender);
    Q_INVOKABLE void orderOut(QObject* sender);
    Q_INVOKABLE void performClose(QObject* sender);

signals:
    // The window became, or stopped being, the key window.
    void didBecomeKey();
    void didResignKey();

protected:
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    FieldEditorHooks mFieldEditorHooks;
    KeyViewOrder mKeyViewOrder;
    friend class QVWindowController;
    void FocusChanged(QWidget* now);

    QVView* mContentView = nullptr;
    QPointer<QWidget> mMenuBar;
    QPointer<QWidget> mToolbar;
    int TopBarsHeight() const;
    void LayOutTopBars();
    // Puts `bar` in `slot` above the content, the one there before going.
    void SetTopBar(QPointer<QWidget>& slot, QWidget* bar);
    // The content view's frame: the window less the menu bar.
    QRectF ContentFrame() const;
    // The part of the window shown, in its own coordinates: all of it unless shown within.
    QRect ShownPart() const;
    // The shown part while the window is shown within a larger one.
    std::optional<QRectF> mShownFrame;
    QPointer<QVWindowController> mController;
    QPointer<QObject> mFirstResponder;
    bool mChangingFirstResponder = false;
};
