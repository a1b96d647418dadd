// The editor's Preferences window: a toolbar window whose panes come from the layout
// "Preferences". There is one in the process; the rest of the editor opens it through the class
// operations, on a given pane or on the one shown last.
#pragma once

#include "HIFramework/QVToolbarWindowController.h"

class QVPreferencesController : public QVToolbarWindowController
{
    Q_OBJECT
public:
    static void InstallClasses();

    // Shows the window (made on first use) on the pane of that class; null: a new window opens
    // on the remembered pane and an open one keeps its pane. The pane now shown.
    static QObject* showPreferencesWindowPane(const QMetaObject* paneClass);
    static QObject* showPreferencesWindow() { return showPreferencesWindowPane(nullptr); }
    // The window, or null while none is open.
    static QVWindow* preferencesWindow();
    static bool isPreferencesWindowFront();

    QString toolbarFrameName() const override;
    QString toolbarSelectionIdentifier() const override;
    QString toolbarTitleFormat() const override;

    // Each pane's view goes into the window once the layout is built.
    Q_INVOKABLE void awakeFromNib();
    Q_INVOKABLE void cancel(QObject* sender);
};
