// The sheet that names actions the user adds to the favourites: a name field (blank means the
// first action's description), Add, and Replace, which is enabled only while the name names
// exactly one favourite (compared without case). Shown window-modal on the editor window; it
// ends with -1002 after Add or Replace and -1001 after Cancel. Main thread only.
#pragma once

#include <memory>

#include <QPointer>
#include <QString>

#include "HIFramework/QVButton.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVWindowController.h"

class HActionList;
class QDialog;
class QVWindow;

class FavoriteAddSheet : public QVWindowController
{
    Q_OBJECT
    Q_PROPERTY(QVView* mainView READ mainView WRITE setMainView)
    Q_PROPERTY(QVTextField* i_name READ nameField WRITE setNameField)
    Q_PROPERTY(QVButton* i_addButton READ addButton WRITE setAddButton)
    Q_PROPERTY(QVButton* i_replaceButton READ replaceButton WRITE setReplaceButton)
public:
    FavoriteAddSheet();
    ~FavoriteAddSheet() override;

    // Shows the sheet for `actions` (shared with the caller) on `window`; nothing for an empty
    // list. The sheet shown, or null.
    static FavoriteAddSheet* addFavoriteSwallowActions(const std::shared_ptr<HActionList>& actions, QVWindow* window);
    static void InstallClasses();

    bool SetupWithActions(const std::shared_ptr<HActionList>& actions);
    // The name to store: the field's text, or the default name when it is blank.
    QString name() const;
    void updateButtons();
    QDialog* sheet() const { return mSheet; }

    Q_INVOKABLE void doTextChanged(QObject* sender = nullptr);
    Q_INVOKABLE void doAdd(QObject* sender = nullptr);
    Q_INVOKABLE void doReplace(QObject* sender = nullptr);
    Q_INVOKABLE void doCancel(QObject* sender = nullptr);

    QVView* mainView() const { return i_mainView; }
    void setMainView(QVView* view) { i_mainView = view; }
    QVTextField* nameField() const { return i_name; }
    void setNameField(QVTextField* field) { i_name = field; }
    QVButton* addButton() const { return i_addButton; }
    void setAddButton(QVButton* button) { i_addButton = button; }
    QVButton* replaceButton() const { return i_replaceButton; }
    void setReplaceButton(QVButton* button) { i_replaceButton = button; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addFavoriteReplacing(bool replace);
    void doClose(int returnCode);

    QVView* i_mainView = nullptr;
    QVTextField* i_name = nullptr;
    QVButton* i_addButton = nullptr;
    QVButton* i_replaceButton = nullptr;
    QString i_defaultName;
    std::shared_ptr<HActionList> i_actions;
    QPointer<QDialog> mSheet;
    QPointer<QVWindow> mParent;
    bool mEnded = false;
};
