// What the editor keeps beside a menu item or a control, as dynamic properties of the object
// itself (so they go when it goes): the action it had before the editor changed it, and a menu
// item's second represented object. Main thread only.
#pragma once

#include <QByteArray>
#include <QVariant>

class QVControl;
class QVMenuItem;

namespace qvr
{
// The saved action of a menu item or a control, kept beside it under "savedAction"; an item that
// never saved its action gives its current one (and asserts).
void qvr_saveAction(QVMenuItem* item);
QByteArray qvr_savedAction(const QVMenuItem* item);
void qvr_restoreAction(QVMenuItem* item);
void qvr_saveAction(QVControl* control);
QByteArray qvr_savedAction(const QVControl* control);
void qvr_restoreAction(QVControl* control);
// A menu item's second represented object ("qvr_extraRepresentedObject").
void setQvr_extraRepresentedObject(QVMenuItem* item, const QVariant& object);
QVariant qvr_extraRepresentedObject(const QVMenuItem* item);
} // namespace qvr
