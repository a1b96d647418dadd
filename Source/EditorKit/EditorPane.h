// What the panes of model objects (triggers, conditions) share below their contracts: the root
// view of their layout, built onto the pane, and their goodbye: when the pane goes it stops
// observing every notification and takes its view with it. Main thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "HIFramework/QVView.h"

class EditorPane : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVView* view READ paneView WRITE setView)
public:
    ~EditorPane() override;

    QVView* paneView() const { return i_view; }
    void setView(QVView* view) { i_view = view; }

    // Builds the layout `name` onto `pane` with its autoresizing flipped; false when it cannot.
    static bool LoadLayout(const QString& name, EditorPane* pane);

protected:
    // Every notification the pane observes, in both centres.
    void RemoveObservers();

    QPointer<QVView> i_view;
};
