// Stand-in: a pane of the Preferences window whose controls are not built yet. It holds the
// pane's place in the toolbar under its label, so the window and its pane switching work as
// they will, and says that the pane is not available.
#pragma once

#include <QObject>
#include <QPointer>

#include "HIFramework/QVToolbarWindowController.h"
#include "HIFramework/QVView.h"

class PreferencesPaneStandIn : public QObject, public QVToolbarViewController
{
    Q_OBJECT
    Q_PROPERTY(QString toolbarItemIdentifier READ label CONSTANT)
    Q_PROPERTY(QString toolbarItemLabel READ label CONSTANT)
public:
    explicit PreferencesPaneStandIn(const QString& label);
    ~PreferencesPaneStandIn() override;

    QString label() const { return mLabel; }
    QVView* toolbarPaneView() const override;
    std::optional<QString> toolbarLabel() const override { return mLabel; }

private:
    QString mLabel;
    mutable QPointer<QVView> mView;
};
