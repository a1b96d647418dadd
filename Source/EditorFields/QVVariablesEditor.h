// The editor's half of the variable store: the Insert Variable menu, the colouring of a
// variable-name field, and the pop-up button beside such fields. Main thread only.
#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include "HIFramework/QVMenu.h"

#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"
class QVMenuItem;

namespace QVVariablesEditor
{
enum ColorAllowIndex : int32_t { kColorDisallowIndex = 0, kColorAllowIndex = 1 };
enum ColorAllowTextTokens : int32_t { kColorDisallowTextTokens = 0, kColorAllowTextTokens = 1 };
enum ColorSetLastSelected : int32_t { kColorDontSetLastSelected = 0, kColorSetLastSelected = 1 };
enum ColorAllowEmpty : int32_t { kColorDisallowEmpty = 0, kColorAllowEmpty = 1 };

// With 21 or more names, a search field below the items already there; then one item per
// variable name (the receiver reads the title).
void FillInsertVariablesMenu(QVMenu* menu, QObject* target, const QByteArray& action);
// Colours the field by whether its text names a variable; the name to use, or none.
std::optional<QString> SetVariableFieldColor(QVTextField* field, ColorAllowIndex allowIndex,
                                             ColorAllowTextTokens allowTextTokens, ColorSetLastSelected setLastSelected,
                                             ColorAllowEmpty allowEmpty);
} // namespace QVVariablesEditor

class VariablePopupMenuController;

class VariablePopupMenuProtocol
{
public:
    virtual ~VariablePopupMenuProtocol() = default;
    virtual void variablePopupMenuDidSetVariable(VariablePopupMenuController* controller) = 0;
};

// The pop-up beside a variable field: rebuilt with the current variables at every opening;
// choosing one puts it in the field (replacing its text, or at the caret with `insert`) and
// tells the delegate, which reports the change.
class VariablePopupMenuController : public QObject, public QVMenuDelegate
{
    Q_OBJECT
public:
    VariablePopupMenuController(QVPopUpButton* button, QVTextField* text, VariablePopupMenuProtocol* delegate,
                                QObject* parent = nullptr);
    ~VariablePopupMenuController() override;

    bool insert() const { return mInsert; }
    void setInsert(bool insert) { mInsert = insert; }
    QVPopUpButton* button() const { return mButton; }

    void menuNeedsUpdate(QVMenu* menu) override;
    Q_INVOKABLE void doInsertVariable(QObject* sender);

private:
    bool mInsert = false;
    VariablePopupMenuProtocol* mDelegate;
    QPointer<QVTextField> mText;
    QPointer<QVPopUpButton> mButton;
};
