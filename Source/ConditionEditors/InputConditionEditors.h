// The panes of the conditions that a few pop-ups and one field describe, with no comparison
// menu: path, disk, typed string, mouse button, key and USB device. Each pane writes all of its
// controls from one handler, whichever control changed. Built from the layouts named like their
// condition classes. Main thread only.
#pragma once

#include <memory>
#include <optional>

#include <QPointer>
#include <QVariantMap>

#include "ConditionEditors/ConditionEditorBase.h"
#include "Conditions/CDiskCondition.h"
#include "Conditions/CKeyCondition.h"
#include "Conditions/CMouseButtonCondition.h"
#include "Conditions/CPathCondition.h"
#include "Conditions/CTypedStringCondition.h"
#include "Conditions/CUSBDeviceCondition.h"
#include "EditorFields/ActionOnChangeTextField.h"
#include "EditorFields/Recording/HotKeyView.h"
#include "HIFramework/QVPopUpButton.h"

class CPathConditionEditor : public ConditionEditorOf<CPathCondition>
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* pathConditionType MEMBER i_pathConditionType)
    Q_PROPERTY(ActionOnChangeTextField* pathTitleTextField MEMBER i_pathTitleTextField)
public:
    static std::unique_ptr<CPathConditionEditor> New();
    QObject* setFieldsForPath();
    Q_INVOKABLE void doPathChanged(QObject* sender);
    QVPopUpButton* kindPopup() const { return i_pathConditionType; }
    ActionOnChangeTextField* pathField() const { return i_pathTitleTextField; }
    static void InstallClasses();

protected:
    QObject* Fill() override { return setFieldsForPath(); }

private:
    QPointer<QVPopUpButton> i_pathConditionType;
    QPointer<ActionOnChangeTextField> i_pathTitleTextField;
};

class CDiskConditionEditor : public ConditionEditorOf<CDiskCondition>
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* diskConditionType MEMBER i_diskConditionType)
    Q_PROPERTY(QVPopUpButton* diskConditionSelectionType MEMBER i_diskConditionSelectionType)
    Q_PROPERTY(ActionOnChangeTextField* diskTitleTextField MEMBER i_diskTitleTextField)
public:
    static std::unique_ptr<CDiskConditionEditor> New();
    QObject* setFieldsForDisk();
    Q_INVOKABLE void doDiskChanged(QObject* sender);
    static void InstallClasses();

protected:
    QObject* Fill() override { return setFieldsForDisk(); }

private:
    QPointer<QVPopUpButton> i_diskConditionType;
    QPointer<QVPopUpButton> i_diskConditionSelectionType;
    QPointer<ActionOnChangeTextField> i_diskTitleTextField;
};

class CTypedStringConditionEditor : public ConditionEditorOf<CTypedStringCondition>
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* typedStringConditionType MEMBER i_typedStringConditionType)
public:
    static std::unique_ptr<CTypedStringConditionEditor> New();
    QObject* setFieldsForTypedString();
    Q_INVOKABLE void doTypedStringChanged(QObject* sender);
    static void InstallClasses();

protected:
    QObject* Fill() override { return setFieldsForTypedString(); }

private:
    QPointer<QVPopUpButton> i_typedStringConditionType;
};

class CMouseButtonConditionEditor : public ConditionEditorOf<CMouseButtonCondition>
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* mouseButtonType MEMBER i_mouseButtonType)
    Q_PROPERTY(QVPopUpButton* mouseButtonPressedType MEMBER i_mouseButtonPressedType)
public:
    static std::unique_ptr<CMouseButtonConditionEditor> New();
    QObject* setFieldsForMouseButton();
    Q_INVOKABLE void doMouseButtonChanged(QObject* sender);
    QVPopUpButton* buttonPopup() const { return i_mouseButtonType; }
    static void InstallClasses();

protected:
    QObject* Fill() override { return setFieldsForMouseButton(); }

private:
    QPointer<QVPopUpButton> i_mouseButtonType;
    QPointer<QVPopUpButton> i_mouseButtonPressedType;
};

class CKeyConditionEditor : public ConditionEditorOf<CKeyCondition>
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* keyConditionType MEMBER i_keyConditionType)
    Q_PROPERTY(HotKeyView* keyView MEMBER i_keyView)
public:
    static std::unique_ptr<CKeyConditionEditor> New();
    QObject* setFieldsForKey();
    Q_INVOKABLE void doKeyChanged(QObject* sender);
    QVPopUpButton* kindPopup() const { return i_keyConditionType; }
    HotKeyView* keyView() const { return i_keyView; }
    static void InstallClasses();

protected:
    QObject* Fill() override { return setFieldsForKey(); }

private:
    QPointer<QVPopUpButton> i_keyConditionType;
    QPointer<HotKeyView> i_keyView;
};

class CUSBDeviceConditionEditor : public ConditionEditorOf<CUSBDeviceCondition>
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* USBDeviceConditionType MEMBER i_USBDeviceConditionType)
    Q_PROPERTY(QVPopUpButton* USBDeviceConditionSelectionType MEMBER i_USBDeviceConditionSelectionType)
    Q_PROPERTY(ActionOnChangeTextField* USBDeviceNameTextField MEMBER i_USBDeviceNameTextField)
public:
    static std::unique_ptr<CUSBDeviceConditionEditor> New();
    void SetupWithController(QObject* row) override;
    QObject* setFieldsForUSBDevice();
    Q_INVOKABLE void doUSBDeviceChanged(QObject* sender);
    // A device came or went: its name fills the field while the user waits for one.
    void notificationsUSBDeviceChange(const std::optional<QVariantMap>& userInfo);
    ActionOnChangeTextField* nameField() const { return i_USBDeviceNameTextField; }
    QVPopUpButton* selectionPopup() const { return i_USBDeviceConditionSelectionType; }
    static void InstallClasses();

protected:
    QObject* Fill() override { return setFieldsForUSBDevice(); }

private:
    QPointer<QVPopUpButton> i_USBDeviceConditionType;
    QPointer<QVPopUpButton> i_USBDeviceConditionSelectionType;
    QPointer<ActionOnChangeTextField> i_USBDeviceNameTextField;
};
