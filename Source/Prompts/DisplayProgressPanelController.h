// The progress panel, built from the layout "DisplayProgress": a title over a determinate bar
// or an indeterminate barber pole, and a close button. One panel at a time: Display Progress
// (from any macro) and the loops that show their progress update it until it closes, at 100 %
// or by the user, and the next request makes a fresh one. It floats above the other windows
// without taking the keyboard or bringing the engine forward, and keeps its frame under
// "DisplayProgressController" in the engine's preferences. Main thread only.
#pragma once

#include <QPointer>
#include <QString>

#include "HIFramework/QVButton.h"
#include "HIFramework/QVProgressIndicator.h"
#include "HIFramework/QVWrappingTextField.h"
#include "HIFramework/QVWindowController.h"
#include "Platform/QVResult.h"

class DisplayProgressPanelController : public QVWindowController
{
    Q_OBJECT
    Q_PROPERTY(QVWrappingTextField* i_title READ titleField WRITE setTitleField)
    Q_PROPERTY(QVProgressIndicator* i_progressIndicator READ progressIndicator WRITE setProgressIndicator)
    Q_PROPERTY(QVProgressIndicator* i_indeterminateProgressIndicator READ indeterminateProgressIndicator WRITE
                   setIndeterminateProgressIndicator)
public:
    DisplayProgressPanelController();
    ~DisplayProgressPanelController() override;

    // Shows or updates the panel; fails where no panel can be shown.
    static QVResult<void> DisplayWithTitle(const QString& title, double progress);
    // The panel showing now, if any.
    static DisplayProgressPanelController* Current();

    Q_INVOKABLE void awakeFromNib();
    // The panel's close button.
    Q_INVOKABLE void doClose(QObject* sender);
    bool IsClosing() const { return mClosing; }

    QVWrappingTextField* titleField() const { return i_title; }
    void setTitleField(QVWrappingTextField* field) { i_title = field; }
    QVProgressIndicator* progressIndicator() const { return i_progressIndicator; }
    void setProgressIndicator(QVProgressIndicator* view) { i_progressIndicator = view; }
    QVProgressIndicator* indeterminateProgressIndicator() const { return i_indeterminateProgressIndicator; }
    void setIndeterminateProgressIndicator(QVProgressIndicator* view) { i_indeterminateProgressIndicator = view; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Update(const QString& title, double progress);
    void WindowWillClose();

    QPointer<QVWrappingTextField> i_title;
    QPointer<QVProgressIndicator> i_progressIndicator;
    QPointer<QVProgressIndicator> i_indeterminateProgressIndicator;
    bool mClosing = false;
};
