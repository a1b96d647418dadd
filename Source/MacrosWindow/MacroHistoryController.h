// A Macros window's back and forward history of the macros it showed, as a browser keeps one:
// the past oldest first, the current macro, and the future stored farthest first (its last entry
// is the next one). A two-segment control steps back and forward, and each segment's menu lists
// the macros in its direction. The history is saved with the window's settings; the macro editor
// keeps each macro's scroll position here. Main thread only.
#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "HIFramework/QVMenu.h"

class QVSegmentedControl;

class MacroHistoryControllerProtocol
{
public:
    virtual ~MacroHistoryControllerProtocol() = default;
    virtual void macroHistoryControllerSelectMacroUID(const QString& uid) = 0;
};

// What a history menu item stands for: the whole history at the time the menu was built, and
// the entry of the item.
struct MacroHistoryRepresentation
{
    QStringList entries;
    int64_t index = -1;
    QString description() const;
};
Q_DECLARE_METATYPE(MacroHistoryRepresentation)

class MacroHistoryController : public QObject, public QVMenuDelegate
{
    Q_OBJECT
public:
    explicit MacroHistoryController(QVSegmentedControl* control = nullptr,
                                    MacroHistoryControllerProtocol* delegate = nullptr);
    ~MacroHistoryController() override;

    void awakeFromNib();
    QVSegmentedControl* segmentedControl() const { return mControl; }
    void setDelegate(MacroHistoryControllerProtocol* delegate) { mDelegate = delegate; }

    // The window now shows this macro, or no single macro.
    void selectionChanged(const std::optional<QString>& uid);
    void doBackward();
    void doForward();
    Q_INVOKABLE void doForwardBackward(QObject* sender);
    Q_INVOKABLE void doSelectEntry(QObject* sender);
    bool backwardEnabled() const { return !mPast.isEmpty(); }
    bool forwardEnabled() const { return !mFuture.isEmpty(); }
    void updateEnables();
    void validateEntries();
    void menuNeedsUpdate(QVMenu* menu) override;
    void forwardBackwardMenuNeedsUpdate(QVMenu* menu);
    QVMenu* pastMenu() const { return mPastMenu.get(); }
    QVMenu* futureMenu() const { return mFutureMenu.get(); }

    void setMacroScrollPosition(float position, const QString& uid);
    float macroScrollPositionForMacro(const QString& uid) const;

    QVariantMap settings() const;
    void restoreFromSettings(const QVariant& settings);
    // The history as older editors kept it, in the editor's preferences.
    void load();
    void dumpState(const std::optional<QString>& text) const;

    const QStringList& past() const { return mPast; }
    const std::optional<QString>& current() const { return mCurrent; }
    // Farthest first.
    const QStringList& future() const { return mFuture; }
    static uint32_t maxPast();
    static void setMaxPastForTesting(uint32_t limit);

private:
    void Step(QStringList& from, QStringList& to);

    QPointer<QVSegmentedControl> mControl;
    MacroHistoryControllerProtocol* mDelegate;
    QStringList mPast;
    std::optional<QString> mCurrent;
    QStringList mFuture;
    QVariantMap mScrollPositions;
    std::unique_ptr<QVMenu> mPastMenu;
    std::unique_ptr<QVMenu> mFutureMenu;
};
