// The capture rows of Search using Regular Expression: one row per variable ("All:" for the
// whole match, then "1:", "2:", ... for the groups), each with its variable field and, once a
// second while shown, the value it would receive from the source's text now. The rows follow
// the pattern's group count; the names of rows that go are remembered by position and come
// back with their rows. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QStringList>

#include "EditorFields/QVVariablesEditor.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVView.h"

class SearchVariableCaptureController;
class SearchVariableCaptureEntryController;

namespace Platform
{
class ClockTimer;
}

class SearchVariableCaptureProtocol
{
public:
    virtual ~SearchVariableCaptureProtocol() = default;
    virtual void searchVariableCaptureControllerSetVariableList(SearchVariableCaptureController* controller,
                                                                const QStringList& names) = 0;
    // The whole match and each group's value on the source's text now, or none.
    virtual std::optional<QStringList> searchVariableCaptureControllerCurrentResults(
        SearchVariableCaptureController* controller) = 0;
    // 0 the results can be computed here, 1 only the engine can read the source, 2 the source
    // is a password variable.
    virtual int searchVariableCaptureControllerIsAvailable(SearchVariableCaptureController* controller) = 0;
};

// One row.
class SearchVariableCaptureEntryController : public QObject, public VariablePopupMenuProtocol
{
    Q_OBJECT
    Q_PROPERTY(QVView* view MEMBER mView)
    Q_PROPERTY(QVTextField* label MEMBER mLabel)
    Q_PROPERTY(QVTextField* variable MEMBER mVariable)
    Q_PROPERTY(QVPopUpButton* variablePopUp MEMBER mVariablePopUp)
    Q_PROPERTY(QVTextField* result MEMBER mResult)
public:
    static void InstallClasses();
    // Null when the row's layout cannot be built.
    static std::unique_ptr<SearchVariableCaptureEntryController> Create(SearchVariableCaptureController* delegate,
                                                                        const QString& label);
    SearchVariableCaptureEntryController();
    ~SearchVariableCaptureEntryController() override;

    QVView* view() const { return mView; }
    QString label() const;
    void setLabel(const QString& label);
    const QString& variable() const { return i_variableValue; }
    void setVariable(const QString& name);
    QVTextField* variableField() const { return mVariable; }
    QString result() const;
    // The value's summary: its first line, at most 50 characters.
    void setResult(const QString& value);
    void setResultIsNotAvailable(const QString& message);
    void setResultIsPasswordVariable();
    void setResultIsNotAvailableInEditor();

    Q_INVOKABLE void doVariableChanged(QObject* sender);
    void variablePopupMenuDidSetVariable(VariablePopupMenuController* controller) override;

    static constexpr qsizetype kResultLength = 50;

private:
    void SetMessage(const QString& message, bool isMessage);

    SearchVariableCaptureController* mDelegate = nullptr;
    QPointer<QVView> mView;
    QPointer<QVTextField> mLabel;
    QPointer<QVTextField> mVariable;
    QPointer<QVPopUpButton> mVariablePopUp;
    QPointer<QVTextField> mResult;
    std::unique_ptr<VariablePopupMenuController> i_variablePopupMenuController;
    QString i_variableValue;
};

class SearchVariableCaptureController : public QObject
{
    Q_OBJECT
public:
    // The rows live in `view`, which grows and shrinks with them.
    SearchVariableCaptureController(QVView* view, SearchVariableCaptureProtocol* delegate);
    ~SearchVariableCaptureController() override;

    void setDelegate(SearchVariableCaptureProtocol* delegate) { i_delegate = delegate; }
    QVView* view() const { return mView; }

    void setVariableList(const QStringList& names, int requiredCaptureCount);
    // 0 (a pattern that does not compile) leaves the rows as they are.
    void setRequiredCaptureCount(int required);
    QStringList variableList() const;
    void updateResults();

    int rowCount() const { return int(i_variableControllers.size()); }
    SearchVariableCaptureEntryController* row(int index) const { return i_variableControllers.at(size_t(index)).get(); }

    void searchVariableCaptureEntryControllerSetVariable(SearchVariableCaptureEntryController* row,
                                                         const QString& name);

    static int RowHeight();

private:
    void SetRows(const std::optional<QStringList>& names, int required);

    QPointer<QVView> mView;
    SearchVariableCaptureProtocol* i_delegate = nullptr;
    std::vector<std::unique_ptr<SearchVariableCaptureEntryController>> i_variableControllers;
    QStringList i_previousVariables;
    std::unique_ptr<Platform::ClockTimer> i_timer;
};
