#include "FakeStatusNotifierHost.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDateTime>

namespace TestSupport
{

namespace
{
const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kMenuInterface = QStringLiteral("com.canonical.dbusmenu");
const QString kMenuPath = QStringLiteral("/MenuBar");
// A walk never goes deeper than this, whatever the layout claims.
constexpr int kMostDepth = 8;

FakeHostMenuItem ReadItem(const QDBusArgument& argument, int depth)
{
    FakeHostMenuItem item;
    QVariantMap properties;
    argument.beginStructure();
    argument >> item.id >> properties;
    argument.beginArray();
    while (!argument.atEnd())
    {
        QDBusVariant child;
        argument >> child;
        if (depth < kMostDepth)
            item.children.push_back(ReadItem(child.variant().value<QDBusArgument>(), depth + 1));
    }
    argument.endArray();
    argument.endStructure();
    item.label = properties.value(QStringLiteral("label")).toString();
    item.label.remove(QLatin1Char('_'));
    item.type = properties.value(QStringLiteral("type")).toString();
    item.visible = properties.value(QStringLiteral("visible"), true).toBool();
    item.enabled = properties.value(QStringLiteral("enabled"), true).toBool();
    item.hasIcon = !properties.value(QStringLiteral("icon-data")).toByteArray().isEmpty() ||
                   !properties.value(QStringLiteral("icon-name")).toString().isEmpty();
    item.checked = properties.value(QStringLiteral("toggle-type")).toString() == QLatin1String("checkmark") &&
                   properties.value(QStringLiteral("toggle-state")).toInt() == 1;
    return item;
}
} // namespace

FakeStatusNotifierHost::FakeStatusNotifierHost() : mBus(QDBusConnection::sessionBus())
{
    mBus.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
                        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties |
                            QDBusConnection::ExportAllSignals);
    mServing = mBus.registerService(kWatcher);
}

FakeStatusNotifierHost::~FakeStatusNotifierHost()
{
    mBus.unregisterService(kWatcher);
    mBus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
}

void FakeStatusNotifierHost::RegisterStatusNotifierItem(const QString& service)
{
    // An item may register by path alone: its sender is then the name.
    ++mRegistrations;
    const QString name = service.startsWith(QLatin1Char('/')) ? QString() : service;
    if (!name.isEmpty() && !mItems.contains(name))
        mItems << name;
    emit StatusNotifierItemRegistered(name);
}

void FakeStatusNotifierHost::RegisterStatusNotifierHost(const QString&)
{
}

std::optional<QString> FakeStatusNotifierHost::Item() const
{
    if (mItems.isEmpty())
        return std::nullopt;
    return mItems.first();
}

std::optional<FakeHostMenuItem> FakeStatusNotifierHost::OpenMenu(int parent, const QString& service)
{
    const std::optional<QString> item = service.isEmpty() ? Item() : std::optional<QString>(service);
    if (!item)
        return std::nullopt;
    QDBusMessage about = QDBusMessage::createMethodCall(*item, kMenuPath, kMenuInterface, QStringLiteral("AboutToShow"));
    about << parent;
    if (mBus.call(about, QDBus::Block, 10000).type() != QDBusMessage::ReplyMessage)
        return std::nullopt;
    QDBusMessage layout = QDBusMessage::createMethodCall(*item, kMenuPath, kMenuInterface, QStringLiteral("GetLayout"));
    layout << parent << -1 << QStringList();
    const QDBusMessage reply = mBus.call(layout, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
        return std::nullopt;
    return ReadItem(reply.arguments().at(1).value<QDBusArgument>(), 0);
}

const FakeHostMenuItem* FakeStatusNotifierHost::Find(const FakeHostMenuItem& menu, const QString& label)
{
    for (const FakeHostMenuItem& child : menu.children)
    {
        if (child.label.trimmed() == label)
            return &child;
        if (const FakeHostMenuItem* found = Find(child, label))
            return found;
    }
    return nullptr;
}

bool FakeStatusNotifierHost::Click(int id, const QString& service)
{
    const std::optional<QString> item = service.isEmpty() ? Item() : std::optional<QString>(service);
    if (!item)
        return false;
    QDBusMessage event = QDBusMessage::createMethodCall(*item, kMenuPath, kMenuInterface, QStringLiteral("Event"));
    event << id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(QVariant(0)))
          << uint(QDateTime::currentSecsSinceEpoch());
    return mBus.call(event, QDBus::Block, 10000).type() == QDBusMessage::ReplyMessage;
}

std::optional<QString> FakeStatusNotifierHost::ToolTipTitle(const QString& service)
{
    QDBusMessage get = QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("ToolTip");
    const QDBusMessage reply = mBus.call(get, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    // (icon name, pixmaps (width, height, bytes), title, text)
    const QDBusArgument argument = reply.arguments().first().value<QDBusVariant>().variant().value<QDBusArgument>();
    QString iconName;
    QString title;
    QString text;
    argument.beginStructure();
    argument >> iconName;
    argument.beginArray();
    while (!argument.atEnd())
    {
        int width = 0;
        int height = 0;
        QByteArray bytes;
        argument.beginStructure();
        argument >> width >> height >> bytes;
        argument.endStructure();
    }
    argument.endArray();
    argument >> title >> text;
    argument.endStructure();
    return title;
}

std::optional<QImage> FakeStatusNotifierHost::IconPixmap(const QString& service)
{
    const std::optional<QString> item = service.isEmpty() ? Item() : std::optional<QString>(service);
    if (!item)
        return std::nullopt;
    QDBusMessage get = QDBusMessage::createMethodCall(*item, QStringLiteral("/StatusNotifierItem"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("IconPixmap");
    const QDBusMessage reply = mBus.call(get, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    // (width, height, ARGB32 pixels in network byte order) for each size sent.
    const QDBusArgument argument = reply.arguments().first().value<QDBusVariant>().variant().value<QDBusArgument>();
    std::optional<QImage> smallest;
    argument.beginArray();
    while (!argument.atEnd())
    {
        int width = 0;
        int height = 0;
        QByteArray bytes;
        argument.beginStructure();
        argument >> width >> height >> bytes;
        argument.endStructure();
        if (width <= 0 || height <= 0 || width > 1024 || height > 1024 || bytes.size() != qsizetype(width) * height * 4)
            continue;
        if (smallest && smallest->width() <= width)
            continue;
        QImage image(width, height, QImage::Format_ARGB32);
        const auto* pixel = reinterpret_cast<const uchar*>(bytes.constData());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x, pixel += 4)
                image.setPixel(x, y, qRgba(pixel[1], pixel[2], pixel[3], pixel[0]));
        smallest = image;
    }
    argument.endArray();
    return smallest;
}

} // namespace TestSupport
