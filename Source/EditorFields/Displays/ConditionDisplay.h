// Whether the conditions of an If Then Else, While, Until, Pause Until or Assert action are true
// right now, beside them in the pane. The editor does not evaluate conditions: it has the engine
// run a small If Then Else whose two branches send the answer back, matched by a request UID.
// At most one request is in flight; an answer with another UID is ignored. Main thread only.
#pragma once

#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>

#include "HIFramework/QVTextField.h"

class CConditionList;
class ConditionDisplay;
struct XNotification;

class ConditionDisplayProtocol
{
public:
    virtual ~ConditionDisplayProtocol() = default;
    // The owner's conditions, or none.
    virtual const CConditionList* conditionDisplayConditionList(ConditionDisplay* display) = 0;
};

class ConditionDisplay : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVTextField* display READ display WRITE setDisplay)
public:
    ConditionDisplay();
    ~ConditionDisplay() override;

    ConditionDisplayProtocol* delegate() const { return mDelegate; }
    // A new owner ends the request in flight; none also stops listening for answers.
    void setDelegate(ConditionDisplayProtocol* delegate);
    QVTextField* display() const { return i_display; }
    void setDisplay(QVTextField* display) { i_display = display; }
    const QString& emptyConditionMessage() const { return i_emptyConditionMessage; }
    void setEmptyConditionMessage(const QString& message) { i_emptyConditionMessage = message; }
    // The UID of the request in flight.
    const std::optional<QString>& uid() const { return i_uid; }

    // The action list changed.
    void actionListUpdaterUpdate() { updateConditionDisplay(); }
    void updateConditionDisplay();
    // The display field's action: a click turns live results on or off.
    Q_INVOKABLE void toggleEvaluateConditionResultsWithSheet(QObject* sender);

private:
    void installNotifications();
    void removeNotifications();
    void notificationsMessageResponse(const XNotification& notification);
    void clearUID();
    void setDisplayMessage(const QString& text);

    bool i_installedNotifications = false;
    std::optional<QString> i_uid;
    ConditionDisplayProtocol* mDelegate = nullptr;
    QPointer<QVTextField> i_display;
    bool i_haveInitializedDisplayMessage = false;
    bool i_haveSetToNoEvaluate = false;
    QString i_emptyConditionMessage;
};
