#include "EditorKit/ItemProperties.h"

#include "HIFramework/QVControl.h"
#include "HIFramework/QVMenuItem.h"
#include "XCAF/XErrorHandler.h"

namespace
{
constexpr char kSavedActionKey[] = "savedAction";
constexpr char kExtraRepresentedObjectKey[] = "qvr_extraRepresentedObject";

QByteArray SavedAction(const QObject* object, const QByteArray& current)
{
    const QVariant saved = object->property(kSavedActionKey);
    if (!saved.isValid())
    {
        QVAssertFailed("v");
        return current;
    }
    return saved.toByteArray();
}
} // namespace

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
} // namespace qvr
