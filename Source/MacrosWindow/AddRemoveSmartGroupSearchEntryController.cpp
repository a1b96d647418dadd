#include "MacrosWindow/AddRemoveSmartGroupSearchEntryController.h"

#include <QLineEdit>

#include "HIFramework/QVLayoutLoader.h"

void AddRemoveSmartGroupSearchEntryController::InstallClasses()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QVLayoutLoader::RegisterOwnerClass(AddRemoveSmartGroupSearchEntryController::staticMetaObject,
                                       [] { return new AddRemoveSmartGroupSearchEntryController; });
}

void AddRemoveSmartGroupSearchEntryController::setName(const QString& name)
{
    if (i_name)
        i_name->setStringValue(name);
}

QString AddRemoveSmartGroupSearchEntryController::name() const
{
    return i_name ? i_name->stringValue() : QString();
}

void AddRemoveSmartGroupSearchEntryController::setReadOnly(bool readOnly)
{
    if (!i_name)
        return;
    i_name->setEditable(!readOnly);
    // Not even selectable: the field takes no focus at all.
    i_name->setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
    if (QLineEdit* edit = i_name->lineEdit())
        edit->setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
}

bool AddRemoveSmartGroupSearchEntryController::isReadOnly() const
{
    return i_name && !i_name->isEditable();
}

void AddRemoveSmartGroupSearchEntryController::doTextChanged(QObject*)
{
    if (controller())
        controller()->addRemoveEntryReplaceWith(this, {this});
}
