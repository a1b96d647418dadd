#include "App/QVSearchProvider.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QUrl>

#include "App/QVAppDelegate.h"
#include "HIFramework/QVWindow.h"
#include "Macros/MSearchableIndex.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// What the shell sends is bounded before it is looked at: a few words, a page of results.
constexpr qsizetype kMaxTerms = 32;
constexpr qsizetype kMaxTermLength = 256;
constexpr qsizetype kMaxIdentifiers = 4096;

QStringList Bounded(const QStringList& list, qsizetype count, qsizetype length)
{
    QStringList bounded;
    for (qsizetype i = 0; i < list.size() && i < count; ++i)
        bounded << list[i].left(length);
    return bounded;
}

QStringList CleanTerms(const QStringList& terms)
{
    QStringList clean;
    for (const QString& term : Bounded(terms, kMaxTerms, kMaxTermLength))
        if (!term.trimmed().isEmpty())
            clean << term.trimmed();
    return clean;
}
} // namespace

bool QVSearchProvider::Start()
{
    qDBusRegisterMetaType<QList<QVariantMap>>();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
    {
        QVLog("always", "Desktop search is not available: there is no session bus");
        return false;
    }
    static auto* provider = new QVSearchProvider;
    if (!bus.registerObject(kSearchProviderPath, provider, QDBusConnection::ExportScriptableSlots))
    {
        QVLog("always", "Desktop search is not available: %@ could not be registered", kSearchProviderPath);
        return false;
    }
    return true;
}

QStringList QVSearchProvider::InitialResultSet(const QStringList& terms)
{
    const QStringList clean = CleanTerms(terms);
    if (clean.isEmpty())
        return {};
    return MSearchableIndex::Default().Search(clean);
}

QStringList QVSearchProvider::SubsearchResultSet(const QStringList& previous, const QStringList& terms)
{
    const QStringList clean = CleanTerms(terms);
    if (clean.isEmpty())
        return {};
    return MSearchableIndex::Default().Search(clean, Bounded(previous, kMaxIdentifiers, kMaxTermLength));
}

QList<QVariantMap> QVSearchProvider::ResultMetas(const QStringList& identifiers)
{
    QList<QVariantMap> metas;
    const auto& items = MSearchableIndex::Default().Items();
    for (const QString& identifier : Bounded(identifiers, kMaxIdentifiers, kMaxTermLength))
    {
        const auto it = items.find(identifier);
        if (it == items.end())
            continue;
        metas << QVariantMap{{QStringLiteral("id"), identifier},
                             {QStringLiteral("name"), it->second.title},
                             {QStringLiteral("description"), it->second.contentDescription}};
    }
    return metas;
}

void QVSearchProvider::Activate(const QString& identifier)
{
    // The editor comes forward; a result deleted since the index was built selects nothing.
    MacrosWindowController* front = MacrosWindowInterface::Window();
    if (!front)
        return;
    if (QVWindow* window = front->window())
        window->makeKeyAndOrderFront(nullptr);
    front->selectObjectWithUID(identifier.left(kMaxTermLength));
}

void QVSearchProvider::Launch(const QStringList& terms)
{
    QVAppDelegate* delegate = QVAppDelegate::appDelegate();
    const QStringList clean = CleanTerms(terms);
    if (!delegate || clean.isEmpty())
        return;
    const QString search = clean.join(u' ');
    const QString url = QStringLiteral("quavrel://q=") + QString::fromLatin1(QUrl::toPercentEncoding(search));
    if (const QVResult<void> handled = delegate->handleGetURL(url); !handled)
        QVLog("always", "The search %@ could not be shown: %@", search, handled.error());
}

bool QVSearchProvider::CallerIsThisUser()
{
    if (!calledFromDBus())
        return true;
    const QDBusReply<uint> uid = connection().interface()->serviceUid(message().service());
    if (uid.isValid() && uid.value() == ::getuid())
        return true;
    sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Only this user's programs may search the macros."));
    return false;
}

QStringList QVSearchProvider::GetInitialResultSet(const QStringList& terms)
{
    return CallerIsThisUser() ? InitialResultSet(terms) : QStringList();
}

QStringList QVSearchProvider::GetSubsearchResultSet(const QStringList& previousResults, const QStringList& terms)
{
    return CallerIsThisUser() ? SubsearchResultSet(previousResults, terms) : QStringList();
}

QList<QVariantMap> QVSearchProvider::GetResultMetas(const QStringList& identifiers)
{
    return CallerIsThisUser() ? ResultMetas(identifiers) : QList<QVariantMap>();
}

void QVSearchProvider::ActivateResult(const QString& identifier, const QStringList&, uint)
{
    if (CallerIsThisUser())
        Activate(identifier);
}

void QVSearchProvider::LaunchSearch(const QStringList& terms, uint)
{
    if (CallerIsThisUser())
        Launch(terms);
}
