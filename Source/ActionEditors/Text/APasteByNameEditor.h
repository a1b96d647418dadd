// The pane of Paste by Name: the initial search text, and in the gear menu the window's width,
// whether several entries may be chosen, and whether the entries are sorted.
#pragma once

#include <QPointer>

#include "ActionEditors/ActionEditorPane.h"
#include "ActionEditors/Shared/ActionPaneFields.h"
#include "HIFramework/QVTextField.h"

class APasteByName;

class APasteByNameEditor : public ActionEditorPane
{
    Q_OBJECT
    Q_PROPERTY(QVTextField* initialSearch MEMBER i_initialSearch)
public:
    static void Register();
    APasteByNameEditor();

    std::optional<QString> detailNibName() const override { return QStringLiteral("APasteByName"); }
    void initializeDetailView() override { mFields.initialize(); }
    QObject* detailDisclosedFirstResponder() override { return i_initialSearch; }
    std::vector<QVMenuItem*> actionMenuExtraItemsJustGear(bool justGear) override;
    ActionPaneBinder* paneFields() override { return &mFields; }

    Q_INVOKABLE void doByNameWidth(QObject* sender);
    Q_INVOKABLE void doAllowMultipleChanged(QObject* sender);
    Q_INVOKABLE void doSortChanged(QObject* sender);

    APasteByName* thisMacroAction() const;

private:
    QPointer<QVTextField> i_initialSearch;
    ActionPaneBinder mFields;
};
