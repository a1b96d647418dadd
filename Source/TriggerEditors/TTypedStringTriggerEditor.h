// The pane of a typed-string trigger: the text to watch for, how its case is compared, whether
// accents matter, whether it must follow a word break, and whether the typed text is deleted
// before the macro runs (the box says how many characters that is). Every control sends
// doTypedStringChanged, which writes all five settings together. Typing the trigger's own text
// into the field must not fire the macro, so the pane tells the engine to forget what it has
// seen when it fills, before each edit and when the edit ends. Built from the layout
// "TTypedStringTrigger". Main thread only.
#pragma once

#include <memory>

#include <QMetaObject>
#include <QPointer>

#include "EditorFields/ActionOnChangeTextField.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVPopUpButton.h"
#include "Triggers/TTypedStringTrigger.h"
#include "TriggerEditors/TriggerEditorBase.h"

class TTypedStringTriggerEditor : public TriggerEditorOf<TTypedStringTrigger>
{
    Q_OBJECT
    Q_PROPERTY(ActionOnChangeTextField* typedStringTextField MEMBER i_typedStringTextField)
    Q_PROPERTY(QVPopUpButton* typedStringCase MEMBER i_typedStringCase)
    Q_PROPERTY(QVPopUpButton* typedStringDiacriticals MEMBER i_typedStringDiacriticals)
    Q_PROPERTY(QVPopUpButton* typedStringOnlyAfterWordBreak MEMBER i_typedStringOnlyAfterWordBreak)
    Q_PROPERTY(QVButton* typedStringSimulateDeletes MEMBER i_typedStringSimulateDeletes)
    Q_PROPERTY(QVView* typedStringCaseExtra MEMBER i_typedStringCaseExtra)
public:
    // The pane with its layout loaded; null when the layout cannot be built.
    static std::unique_ptr<TTypedStringTriggerEditor> New();
    // An owner without its layout (the layout check builds one onto it).
    TTypedStringTriggerEditor() = default;
    ~TTypedStringTriggerEditor() override;

    void SetupWithController(TriggerEditorRow* row) override;
    void entryWasRemoved() override;

    QObject* setFieldsForTypedString();
    // The action of every control.
    Q_INVOKABLE void doTypedStringChanged(QObject* sender);
    void typedStringDidEndEditing();
    // The deletes box's title and the case extras' visibility, for the copy's settings.
    void updateTypedStringVisibles(const TTypedStringTrigger& trigger);

    ActionOnChangeTextField* typedStringTextField() const { return i_typedStringTextField; }
    QVPopUpButton* typedStringCase() const { return i_typedStringCase; }
    QVPopUpButton* typedStringDiacriticals() const { return i_typedStringDiacriticals; }
    QVPopUpButton* typedStringOnlyAfterWordBreak() const { return i_typedStringOnlyAfterWordBreak; }
    QVButton* typedStringSimulateDeletes() const { return i_typedStringSimulateDeletes; }
    QVView* typedStringCaseExtra() const { return i_typedStringCaseExtra; }

    static void InstallClasses();

protected:
    QObject* Fill() override { return setFieldsForTypedString(); }
    void WillEdit() override;

private:
    QPointer<ActionOnChangeTextField> i_typedStringTextField;
    QPointer<QVPopUpButton> i_typedStringCase;
    QPointer<QVPopUpButton> i_typedStringDiacriticals;
    QPointer<QVPopUpButton> i_typedStringOnlyAfterWordBreak;
    QPointer<QVButton> i_typedStringSimulateDeletes;
    QPointer<QVView> i_typedStringCaseExtra;
    QMetaObject::Connection mEndEditing;
};
