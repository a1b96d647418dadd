// The editor's answer to the desktop's search (GNOME Shell's search provider interface, on the
// editor's bus name): macros, groups and smart groups from the editor's searchable index, and a
// chosen result selected in the front editor window. Main thread only.
#pragma once

#include <QDBusContext>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

inline const QString kSearchProviderPath = QStringLiteral("/com/tollmere/quavrel/editor/SearchProvider");

class QVSearchProvider : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Shell.SearchProvider2")
public:
    // Serves the interface on the session bus; false (logged) when there is none.
    static bool Start();

    // The replies, as the bus methods give them (tests call them in-process too).
    static QStringList InitialResultSet(const QStringList& terms);
    static QStringList SubsearchResultSet(const QStringList& previous, const QStringList& terms);
    static QList<QVariantMap> ResultMetas(const QStringList& identifiers);
    static void Activate(const QString& identifier);
    static void Launch(const QStringList& terms);

public slots:
    Q_SCRIPTABLE QStringList GetInitialResultSet(const QStringList& terms);
    Q_SCRIPTABLE QStringList GetSubsearchResultSet(const QStringList& previousResults, const QStringList& terms);
    Q_SCRIPTABLE QList<QVariantMap> GetResultMetas(const QStringList& identifiers);
    Q_SCRIPTABLE void ActivateResult(const QString& identifier, const QStringList& terms, uint timestamp);
    Q_SCRIPTABLE void LaunchSearch(const QStringList& terms, uint timestamp);

private:
    // Only this user's own programs are answered.
    bool CallerIsThisUser();
};
