// The parameter names of a subroutine trigger as an add/remove list: it keeps the names, answers
// the list's questions and reports every change, with the whole list, to its host (the
// subroutine trigger's editor). A new name numbers its 1-based place ("Local Parameter Name 3")
// and takes the focus; an edit is stored in place without rebuilding the rows. Main thread only.
#pragma once

#include <memory>

#include <QPointer>
#include <QStringList>

#include "HIFramework/QVTextField.h"
#include "HIFramework/QVView.h"
#include "EditorFields/Rows/AddRemoveController.h"

class AddRemoveSubroutineParameterController;

class AddRemoveSubroutineParameterProtocol
{
public:
    virtual ~AddRemoveSubroutineParameterProtocol() = default;
    virtual void setParameterListForAddRemoveParameterChanged(const QStringList& parameters,
                                                              AddRemoveSubroutineParameterController* controller) = 0;
};

class AddRemoveSubroutineParameterController : public QObject, public AddRemoveProtocol, public AddRemoveEntryProtocol
{
    Q_OBJECT
    Q_PROPERTY(QVView* view READ view WRITE setView)
public:
    AddRemoveSubroutineParameterController() = default;
    ~AddRemoveSubroutineParameterController() override;

    QVView* view() const { return mView; }
    void setView(QVView* view) { mView = view; }
    AddRemoveSubroutineParameterProtocol* delegate() const { return i_delegate; }
    void setDelegate(AddRemoveSubroutineParameterProtocol* delegate) { i_delegate = delegate; }

    void setParameterList(const QStringList& parameters);
    const QStringList& parameters() const { return i_parameters; }
    void setParameters();
    // The first row's name field; null without rows.
    QVTextField* desiredFirstResponder() const;
    AddRemoveController* list() const { return i_parametersController.get(); }

    // ---- The list's owner
    int64_t addRemoveControllerCountEntries(AddRemoveController* list) override;
    std::unique_ptr<AddRemoveEntryController>
    addRemoveControllerEntryControllerForIndex(AddRemoveController* list, int64_t index,
                                               QPointer<QObject>* desiredFirstResponder) override;
    bool addRemoveControllerIsDifferentToIndex(AddRemoveController* list, AddRemoveEntryController* entry,
                                               int64_t index) override;
    void addRemoveControllerSetInfoToIndex(AddRemoveController* list, AddRemoveEntryController* entry,
                                           int64_t index) override;

    // ---- The rows' owner
    void addRemoveEntryReplaceWith(AddRemoveEntryController* entry,
                                   const QVector<AddRemoveEntryController*>& replacements) override;
    void addRemoveEntryDidAdd(AddRemoveEntryController* entry) override;

private:
    void TellHost();

    QPointer<QVView> mView;
    AddRemoveSubroutineParameterProtocol* i_delegate = nullptr;
    QStringList i_parameters;
    std::unique_ptr<AddRemoveController> i_parametersController;
};
