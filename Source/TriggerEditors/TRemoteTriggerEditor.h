// The pane of a remote trigger: local or shared, the name (red while it is not a valid name, and
// then not stored), the full name the relay knows it by, and buttons that open or copy an
// example address. The shared part last used is remembered for as long as the pane lives, so
// that switching to local and back restores it. Built from the layout "TRemoteTrigger". Main
// thread only.
#pragma once

#include <memory>

#include <QPointer>

#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"
#include "Triggers/TRemoteTrigger.h"
#include "TriggerEditors/TriggerEditorBase.h"

class TRemoteTriggerEditor : public TriggerEditorOf<TRemoteTrigger>
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* remoteKind MEMBER i_remoteKind)
    Q_PROPERTY(QVTextField* remoteNameTextField MEMBER i_remoteNameTextField)
    Q_PROPERTY(QVTextField* remoteURLTextField MEMBER i_remoteURLTextField)
public:
    static std::unique_ptr<TRemoteTriggerEditor> New();
    TRemoteTriggerEditor() = default;

    QObject* setFieldsForRemote();
    Q_INVOKABLE void doRemoteNameChanged(QObject* sender);
    Q_INVOKABLE void doRemoteSharedChanged(QObject* sender);
    Q_INVOKABLE void doRemoteClicked(QObject* sender);
    Q_INVOKABLE void doRemoteCopy(QObject* sender);

    QVPopUpButton* remoteKind() const { return i_remoteKind; }
    QVTextField* remoteNameTextField() const { return i_remoteNameTextField; }
    QVTextField* remoteURLTextField() const { return i_remoteURLTextField; }
    const QString& remoteSharedName() const { return i_remoteSharedName; }

    static void InstallClasses();

protected:
    QObject* Fill() override { return setFieldsForRemote(); }

private:
    void ShowName(const QString& name);
    // The example address, or nothing when the pane's name is not one the relay accepts.
    std::optional<QString> ExampleURL() const;

    QPointer<QVPopUpButton> i_remoteKind;
    QPointer<QVTextField> i_remoteNameTextField;
    QPointer<QVTextField> i_remoteURLTextField;
    QString i_remoteSharedName;
};
