// The pane of a clipboard condition: which clipboard (the system or the trigger clipboard or a
// named one, never the screen), the comparison pop-up, and the value, which slides in and out
// with the kind. The clipboard's title follows changes of the named clipboards. Built from the
// layout "CClipboardCondition". Main thread only.
#pragma once

#include <memory>

#include <QPointer>

#include "ConditionEditors/ComparisonConditionEditor.h"
#include "Conditions/CClipboardCondition.h"
#include "EditorFields/Popups/NamedClipboardPopupMenuController.h"

class CClipboardConditionEditor : public ComparisonConditionEditorOf<CClipboardCondition>,
                                  public NamedClipboardPopupMenuProtocol
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* clipboardConditionType MEMBER i_clipboardConditionType)
    Q_PROPERTY(QVPopUpButton* clipboardSourcePopup MEMBER i_clipboardSourcePopup)
    Q_PROPERTY(ActionOnChangeTextField* clipboardTitleTextField MEMBER i_clipboardTitleTextField)
public:
    static std::unique_ptr<CClipboardConditionEditor> New();
    CClipboardConditionEditor();

    void SetupWithController(QObject* row) override;
    QObject* setFieldsForClipboard();
    Q_INVOKABLE void doClipboardChanged(QObject* sender);
    Q_INVOKABLE void doClipboardConditionChanged(QObject* sender) { ComparisonChosen(sender); }

    // NamedClipboardPopupMenuProtocol
    bool namedClipboardPopupMenuDisplay(NamedClipboardPopupMenuController* popup, int32_t display) override;
    void namedClipboardPopupMenuSelectNamedClipboard(NamedClipboardPopupMenuController* popup,
                                                     const QString& uid) override;

    ActionOnChangeTextField* valueField() const { return i_clipboardTitleTextField; }
    QVPopUpButton* conditionTypePopup() const { return i_clipboardConditionType; }
    NamedClipboardPopupMenuController* clipboardController() const { return i_clipboardSourceNamedClipboard; }

    static void InstallClasses();

protected:
    QObject* Fill() override { return setFieldsForClipboard(); }
    QVPopUpButton* ComparisonPopup() const override { return i_clipboardConditionType; }
    ActionOnChangeTextField* ComparisonValueField() const override { return i_clipboardTitleTextField; }
    GenericConditionType Kind(const CClipboardCondition& condition) const override
    {
        return condition.mOperator;
    }
    void SetKind(CClipboardCondition& condition, GenericConditionType kind) override
    {
        condition.mOperator = kind;
    }

private:
    QPointer<QVPopUpButton> i_clipboardConditionType;
    QPointer<QVPopUpButton> i_clipboardSourcePopup;
    QPointer<ActionOnChangeTextField> i_clipboardTitleTextField;
    QPointer<NamedClipboardPopupMenuController> i_clipboardSourceNamedClipboard;
};
