// The pane of a group status menu trigger: whether the macro runs when the group's status menu
// opens, the text it shows there, and what that means for the macro's group (which may show no
// status menu at all). Built from the layout "TGroupStatusMenuTrigger". Main thread only.
#pragma once

#include <memory>

#include <QPointer>

#include "EditorFields/HeightResizingTextField.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"
#include "Triggers/TGroupStatusMenuTrigger.h"
#include "TriggerEditors/TriggerEditorBase.h"

class TGroupStatusMenuTriggerEditor : public TriggerEditorOf<TGroupStatusMenuTrigger>
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* groupStatusMenuAutoRun MEMBER i_groupStatusMenuAutoRun)
    Q_PROPERTY(QVTextField* groupStatusMenuDisplayTextField MEMBER i_groupStatusMenuDisplayTextField)
    Q_PROPERTY(HeightResizingTextField* groupStatusMenuTextField MEMBER i_groupStatusMenuTextField)
public:
    static std::unique_ptr<TGroupStatusMenuTriggerEditor> New();
    TGroupStatusMenuTriggerEditor() = default;

    QObject* setFieldsForGroupStatusMenu();
    Q_INVOKABLE void doGroupStatusMenuAutoRunChanged(QObject* sender);
    Q_INVOKABLE void doGroupStatusMenuDisplayChanged(QObject* sender);
    void updateGroupStatusMenuText(const TGroupStatusMenuTrigger* trigger);

    QVPopUpButton* groupStatusMenuAutoRun() const { return i_groupStatusMenuAutoRun; }
    QVTextField* groupStatusMenuDisplayTextField() const { return i_groupStatusMenuDisplayTextField; }
    HeightResizingTextField* groupStatusMenuTextField() const { return i_groupStatusMenuTextField; }

    static void InstallClasses();

protected:
    QObject* Fill() override { return setFieldsForGroupStatusMenu(); }

private:
    QPointer<QVPopUpButton> i_groupStatusMenuAutoRun;
    QPointer<QVTextField> i_groupStatusMenuDisplayTextField;
    QPointer<HeightResizingTextField> i_groupStatusMenuTextField;
};
