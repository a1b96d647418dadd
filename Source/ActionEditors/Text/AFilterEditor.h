// The pane of Filter: where the text comes from and goes, the filter, the live preview of the
// text now and its filtered form, and a warning when removing styles can do nothing.
#pragma once

#include <memory>

#include <QPointer>

#include "ActionEditors/Shared/ActionTextSourceDestinationPane.h"
#include "EditorFields/Displays/VariableTransformationDisplay.h"
#include "EditorFields/FilterTextPopupMenuController.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextView.h"

class AFilter;

class AFilterEditor : public ActionTextSourceDestinationPane,
                      public FilterTextPopupMenuProtocol,
                      public VariableTransformationDisplayProtocol
{
    Q_OBJECT
    Q_PROPERTY(QVPopUpButton* filterPopUp MEMBER i_filterPopUp)
    Q_PROPERTY(QVTextView* variableTransformationDisplay MEMBER i_displayView)
public:
    static void Register();
    AFilterEditor();
    ~AFilterEditor() override;

    std::optional<QString> detailNibName() const override { return QStringLiteral("AFilter"); }
    void initializeDetailView() override;
    QObject* detailDisclosedFirstResponder() override;
    void viewListItemWillBeRemovedFromViewList() override;
    ActionListUpdatees actionListUpdateesOfPane() override;

    void filterTextPopupMenuSelectAction(FilterTextPopupMenuController* controller, int32_t filter) override;
    const VariableTransformationAction* variableTransformationDisplayAction(VariableTransformationDisplay*) override;

    static const QString& RemoveStylesWarning();
    void updateWarning();
    void updateResult();
    AFilter* thisMacroAction() const;
    FilterTextPopupMenuController* filterPopup() const { return i_filterPopupMenu.get(); }
    VariableTransformationDisplay* display() const { return mDisplay.get(); }

protected:
    ActionTextSource* paneSource() override;
    ActionTextDestination* paneDestination() override;
    void textSourceOrDestinationChanged() override;

private:
    QPointer<QVPopUpButton> i_filterPopUp;
    QPointer<QVTextView> i_displayView;
    std::unique_ptr<FilterTextPopupMenuController> i_filterPopupMenu;
    std::unique_ptr<VariableTransformationDisplay> mDisplay;
};
