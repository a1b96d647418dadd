// The editor's Preferences window: a toolbar window of seven panes in a fixed toolbar order.
// There is one in the process; the rest of the editor opens it through the class operations,
// on a given pane, on a pane named by its label, or on the one shown last.
//
// Each place in the toolbar takes the pane registered for it (RegisterPane, from
// InstallClasses); a place with nothing registered yet holds a stand-in under its label.
#pragma once

#include <array>
#include <functional>

#include "HIFramework/QVToolbarWindowController.h"

class QVPreferencesController : public QVToolbarWindowController
{
    Q_OBJECT
public:
    // The panes, in toolbar order.
    enum Pane : int
    {
        kGeneralPane = 0,
        kClipboardsPane,
        kVariablesPane,
        kExcludedPane,
        kPalettesPane,
        kWebServerPane,
        kSecurityPane,
        kPaneCount,
    };
    static_assert(kPaneCount == kMaximumPanes);
    // The toolbar label of each place.
    static QString PaneLabel(Pane pane);
    // The pane of `paneClass` takes its place in the toolbar from the next window on; `make`
    // builds one for each new window.
    static void RegisterPane(Pane pane, const QMetaObject& paneClass, std::function<QObject*()> make);
    static void InstallClasses();

    // Shows the window (made on first use) on the pane of that class; null: a new window opens
    // on the remembered pane and an open one keeps its pane. The pane now shown.
    static QObject* showPreferencesWindowPane(const QMetaObject* paneClass);
    static QObject* showPreferencesWindow() { return showPreferencesWindowPane(nullptr); }
    // The pane whose label is `name`, ignoring case, of General, Palettes, Web Server,
    // Clipboards, Variables and Excluded (Security is not shown by name); any other name shows
    // the window as showPreferencesWindow does. The pane now shown.
    static QObject* showPreferencesWindowPaneByName(const QString& name);
    // Shows the General pane and puts the engine among the programs started at login.
    static void enableLaunchEngineAtLogin();
    // The window, or null while none is open.
    static QVWindow* preferencesWindow();
    static bool isPreferencesWindowFront();

    QString toolbarFrameName() const override;
    QString toolbarSelectionIdentifier() const override;
    QString toolbarTitleFormat() const override;

    // The panes are made and their views put into the window once the layout is built.
    Q_INVOKABLE void awakeFromNib();
    Q_INVOKABLE void cancel(QObject* sender);
};
