// The two small navigation controls of a Macros window: back to the macro edited most recently
// (with a menu of the recently edited macros) and to the macro executed most recently (with a
// menu of the recently executed ones). The edited history is one list for the whole process,
// the most recent last, saved in the editor's preferences at quit. Both hand the chosen macro to
// their delegate by UID. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "HIFramework/QVMenu.h"

class MMacro;
class QVSegmentedControl;

class RecentMacrosControllerDelegate
{
public:
    virtual ~RecentMacrosControllerDelegate() = default;
    // The UID of the single macro the window shows, or none.
    virtual std::optional<QString> recentMacrosControllerCurrentMacro() = 0;
    virtual void recentMacrosControllerSelectMacroUID(const QString& uid) = 0;
};

class RecentMacrosController : public QObject, public QVMenuDelegate
{
    Q_OBJECT
public:
    explicit RecentMacrosController(QVSegmentedControl* control, RecentMacrosControllerDelegate* delegate);
    ~RecentMacrosController() override;

    // Loads the saved history (once per process), reads the limit, attaches the menu.
    void awakeFromNib();
    static void load();
    // Stores the history when it holds a UID: an empty one leaves the saved one as it was.
    static void save();
    // The window shows `uid` (or no single macro) now.
    void selectionChanged(const std::optional<QString>& uid);
    static void updateHistory(const std::optional<QString>& uid);
    static void validateEntries();
    std::optional<QString> mostRecentMacro() const;
    bool historyEnabled() const { return mostRecentMacro().has_value(); }
    void updateEnables();
    void doHistory();
    Q_INVOKABLE void doHistory(QObject* sender);
    void menuNeedsUpdate(QVMenu* menu) override;
    // `modifiers`: the Cocoa flags held as the menu opened; Option sorts by name.
    void historyMenuNeedsUpdate(QVMenu* menu, uint64_t modifiers);
    Q_INVOKABLE void doSelectMacroMenuItem(QObject* sender);
    // Appends the edited and executed macros, by name, to `menu`.
    void fillSelectMacroMenu(QVMenu* menu);
    QVMenu* historyMenu() const { return mHistoryMenu.get(); }
    QVSegmentedControl* segmentedControl() const { return mControl; }

    static const QStringList& history();
    static uint32_t maxHistory();
    // The UIDs the open Macros windows show now; they stay in a history over its limit.
    static void SetDisplayedMacroUIDsSource(std::function<QStringList()> source);
    static void ResetForTesting();

private:
    std::optional<QString> CurrentMacro() const;

    QPointer<QVSegmentedControl> mControl;
    RecentMacrosControllerDelegate* mDelegate;
    std::unique_ptr<QVMenu> mHistoryMenu;
};

class RecentUsedMacrosControllerDelegate
{
public:
    virtual ~RecentUsedMacrosControllerDelegate() = default;
    virtual void recentUsedMacrosControllerSelectMacroUID(const QString& uid) = 0;
};

class RecentUsedMacrosController : public QObject, public QVMenuDelegate
{
    Q_OBJECT
public:
    explicit RecentUsedMacrosController(QVSegmentedControl* control, RecentUsedMacrosControllerDelegate* delegate);
    ~RecentUsedMacrosController() override;

    void awakeFromNib();
    // Every macro by last execution, latest first (ties and never-executed macros by name), cut
    // to the limit.
    static std::vector<MMacro*> executionOrderedMacroVector();
    static MMacro* lastUsedMacro();
    bool usedEnabled() const { return lastUsedMacro() != nullptr; }
    void doUsed();
    Q_INVOKABLE void doUsed(QObject* sender);
    void menuNeedsUpdate(QVMenu* menu) override;
    void usedMenuNeedsUpdate(QVMenu* menu, uint64_t modifiers);
    Q_INVOKABLE void doSelectMacroMenuItem(QObject* sender);
    QVMenu* usedMenu() const { return mUsedMenu.get(); }

    static uint32_t maxUsed();

private:
    QPointer<QVSegmentedControl> mControl;
    RecentUsedMacrosControllerDelegate* mDelegate;
    std::unique_ptr<QVMenu> mUsedMenu;
};
