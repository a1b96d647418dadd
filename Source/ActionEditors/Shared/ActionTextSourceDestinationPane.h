// What the panes of the text actions that read a source and write a destination share: the two
// choosers in the pane's holders, a new source that cannot be written to taking a destination
// that wrote back to it over to the system clipboard, and the commits of both. A pane names its
// action's two values and may refresh a preview after each change. Main thread only.
#pragma once

#include <memory>

#include <QPointer>

#include "ActionEditors/ActionEditorPane.h"
#include "ActionEditors/Shared/ActionTextSourceController.h"

class ActionTextSourceDestinationPane : public ActionEditorPane,
                                        public ActionTextSourceProtocol,
                                        public ActionTextDestinationProtocol
{
    Q_OBJECT
    Q_PROPERTY(QVView* textSourceViewHolder MEMBER i_textSourceViewHolder)
    Q_PROPERTY(QVView* textDestinationViewHolder MEMBER i_textDestinationViewHolder)
public:
    ~ActionTextSourceDestinationPane() override;

    ActionTextSourceController* sourceController() const { return i_actionTextSourceController.get(); }
    ActionTextSourceController* destinationController() const { return i_actionTextDestinationController.get(); }

    void actionTextSourceControllerSetSource(ActionTextSourceController* controller,
                                             const ActionTextSource& source) override;
    void actionTextSourceControllerSetDestination(ActionTextSourceController* controller,
                                                  const ActionTextDestination& destination) override;
    bool actionTextSourceControllerIsSourceValid(ActionTextSourceController* controller) override;
    bool actionTextSourceControllerIsSourceEverValid(ActionTextSourceController*) override { return true; }

    void largeTextChanged() override;
    void namedClipboardsChanged() override;

protected:
    // The action's two values; null once the action has gone.
    virtual ActionTextSource* paneSource() = 0;
    virtual ActionTextDestination* paneDestination() = 0;
    // After either value changed and was committed.
    virtual void textSourceOrDestinationChanged() {}
    // Makes both choosers (replacing any earlier ones), from the pane's initializeDetailView.
    void setupTextChoosers(const QString& sourceLabel, const QString& destinationLabel);
    // The source chooser's control to focus, else `fallback`.
    QObject* sourceFirstResponderOr(QObject* fallback) const;
    bool mayEditTextValues() const;

    QPointer<QVView> i_textSourceViewHolder;
    QPointer<QVView> i_textDestinationViewHolder;
    std::unique_ptr<ActionTextSourceController> i_actionTextSourceController;
    std::unique_ptr<ActionTextSourceController> i_actionTextDestinationController;
};
