#include "EditorKit/EditorExtensions.h"

#include <QDBusArgument>
#include <QDBusVariant>
#include <QFileDialog>
#include <QColor>
#include <QCursor>
#include <QPainter>
#include <QTimeZone>
#include <QWidget>

#include "Defines/LargeText.h"
#include "Defines/QVAppearance.h"
#include "Defines/QVPreferences.h"
#include "HIFramework/QVControl.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "Utility/Collections/QVCollectionExtension.h"
#include "Utility/Colors/NamedColors.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
// Kept as dynamic properties of the object itself, so they go when it goes.
constexpr char kSavedActionKey[] = "savedAction";
constexpr char kExtraRepresentedObjectKey[] = "qvr_extraRepresentedObject";
constexpr int64_t kSecondsPerDay = 86400;

QByteArray SavedAction(const QObject* object, const QByteArray& current)
{
    const QVariant saved = object->property(kSavedActionKey);
    if (!saved.isValid())
    {
        XErrorHandlerReportAssertion("v", "", __FILE__, __LINE__, 0);
        return current;
    }
    return saved.toByteArray();
}
} // namespace

QVRCoreCursor::QVRCoreCursor(int64_t type) : type_(type) {}

std::optional<QVRCoreCursor> QVRCoreCursor::qvr_cursorWithType(int64_t type)
{
    if (type != kHelpCursor)
        return std::nullopt;
    return QVRCoreCursor(type);
}

QCursor QVRCoreCursor::cursor() const
{
    return QCursor(type_ == kHelpCursor ? Qt::WhatsThisCursor : Qt::ArrowCursor);
}

namespace qvr
{
void qvr_saveAction(QVMenuItem* item)
{
    item->setProperty(kSavedActionKey, item->action());
}

QByteArray qvr_savedAction(const QVMenuItem* item)
{
    return SavedAction(item, item->action());
}

void qvr_restoreAction(QVMenuItem* item)
{
    item->setAction(qvr_savedAction(item));
}

void qvr_saveAction(QVControl* control)
{
    control->setProperty(kSavedActionKey, control->action());
}

QByteArray qvr_savedAction(const QVControl* control)
{
    return SavedAction(control, control->action());
}

void qvr_restoreAction(QVControl* control)
{
    control->setAction(qvr_savedAction(control));
}

void setQvr_extraRepresentedObject(QVMenuItem* item, const QVariant& object)
{
    item->setProperty(kExtraRepresentedObjectKey, object);
}

QVariant qvr_extraRepresentedObject(const QVMenuItem* item)
{
    return item->property(kExtraRepresentedObjectKey);
}

void qvr_drawDividers(QWidget* splitView, QPainter& painter)
{
    const QColor colour = NamedColors::editorBoxFrame().Resolve();
    const QObjectList& children = splitView->children();
    bool first = true;
    for (QObject* child : children)
    {
        QWidget* subview = qobject_cast<QWidget*>(child);
        if (!subview || subview->isWindow())
            continue;
        if (!std::exchange(first, false))
        {
            const QRect frame = subview->geometry();
            painter.fillRect(QRect(frame.x() - 1, frame.y(), 1, frame.height()), colour);
        }
    }
}

QCursor qvr_helpCursor()
{
    return QVRCoreCursor(QVRCoreCursor::kHelpCursor).cursor();
}

QDateTime dateWithGMTHour(int64_t hour, int64_t minutes, int64_t seconds)
{
    const int64_t total = (hour % 24) * 3600 + (minutes % 60) * 60 + (seconds % 60);
    return QDateTime::fromSecsSinceEpoch(total, Qt::UTC);
}

int64_t secondsIntoGMTDay(const QDateTime& date)
{
    // Toward zero, as a cast of the time interval does; then whole days up to non-negative.
    const int64_t milliseconds = date.toMSecsSinceEpoch();
    const int64_t seconds = milliseconds / 1000;
    int64_t remainder = seconds % kSecondsPerDay;
    if (remainder < 0)
        remainder += kSecondsPerDay;
    return remainder;
}

int64_t GMThour(const QDateTime& date)
{
    return secondsIntoGMTDay(date) / 3600 % 24;
}

int64_t GMTminutes(const QDateTime& date)
{
    return secondsIntoGMTDay(date) / 60 % 60;
}

int64_t GMTseconds(const QDateTime& date)
{
    return secondsIntoGMTDay(date) % 60;
}

QStringList arrayOfStrings(const QVariant& list)
{
    QVariantList items;
    if (list.typeId() == QMetaType::QStringList)
        return list.toStringList();
    if (list.canConvert<QDBusArgument>())
    {
        const QDBusArgument argument = list.value<QDBusArgument>();
        if (argument.currentType() == QDBusArgument::ArrayType)
            argument >> items;
    }
    else if (list.typeId() == QMetaType::QVariantList)
        items = list.toList();
    QStringList texts;
    texts.reserve(items.size());
    for (QVariant item : items)
    {
        if (item.canConvert<QDBusVariant>() && item.typeId() == qMetaTypeId<QDBusVariant>())
            item = item.value<QDBusVariant>().variant();
        texts << (item.typeId() == QMetaType::QString ? item.toString() : QString());
    }
    return texts;
}

void qvr_safeBeginSheetModalForWindow(QFileDialog* panel, QVWindow* parent,
                                      const std::function<void(int response)>& completion)
{
    if (parent && !attachedSheet(parent))
    {
        qvr_safeBeginSheet(parent, panel, completion);
        return;
    }
    if (!parent)
        XErrorHandlerReportAssertion("parentWindow", "", __FILE__, __LINE__, 0);
    const QString message = panel->acceptMode() == QFileDialog::AcceptSave
                                ? QStringLiteral("No available window for modal sheet save dialog")
                                : QStringLiteral("No available window for modal sheet open dialog");
    XErrorHandler::Alert(message);
    if (completion)
        completion(kModalResponseStop);
}
} // namespace qvr

namespace QVAppearance
{
QString AppearanceClassName()
{
    return IsDarkMode() ? QStringLiteral("DarkMode") : QStringLiteral("LightMode");
}
} // namespace QVAppearance

namespace RecordingUtils
{
QColor Dark()
{
    return NamedColors::recordingRing().Resolve();
}
} // namespace RecordingUtils

namespace LargeText
{
void Set(int size)
{
    QVPreferences::Set(QVPreferences::kLargeTextID, size);
    XNotificationCenter::PostNotification(QStringLiteral("QV_LargeTextChanged"));
}
} // namespace LargeText

namespace DictionaryExtensions
{
int GetEnumerated(const std::optional<QVariantMap>& dictionary, const QString& key, const char* const* table,
                  int defaultIndex)
{
    if (!dictionary)
    {
        XErrorHandlerReportAssertion("dictionary", "", __FILE__, __LINE__, 0);
        return defaultIndex;
    }
    if (key.isEmpty())
    {
        XErrorHandlerReportAssertion("inKey", "", __FILE__, __LINE__, 0);
        return defaultIndex;
    }
    const QVariant value = dictionary->value(key);
    if (value.typeId() != QMetaType::QString)
        return defaultIndex;
    return GetEnumeratedValue(value.toString(), table, defaultIndex);
}
} // namespace DictionaryExtensions
