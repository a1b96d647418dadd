// Stands in for the editor on the test's private bus and records what it is asked, one line
// per request: "EditMacro UID ACTION" or "SelectAction ACTION".
#pragma once

#include <QObject>
#include <QStringList>

class FakeEditor : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.tollmere.quavrel.editor")

public:
    QStringList requests;

public slots:
    void EditMacro(const QString& uid, qlonglong actionUID)
    {
        requests << QStringLiteral("EditMacro %1 %2").arg(uid).arg(actionUID);
    }
    void SelectAction(qlonglong actionUID) { requests << QStringLiteral("SelectAction %1").arg(actionUID); }
};
