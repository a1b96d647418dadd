#include "TriggerEditors/LearnedDeviceName.h"

#include <QGuiApplication>
#include <QLineEdit>

#include "HIFramework/QVTextField.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"

namespace LearnedDeviceName
{
bool IsWaitingForName(const QVView* paneView, bool hasTrigger, const QWidget* field)
{
    if (!paneView || !field || !hasTrigger || qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(paneView))
        return false;
    if (QGuiApplication::applicationState() != Qt::ApplicationActive)
        return false;
    const auto* window = qobject_cast<const QVWindow*>(field->window());
    return window && qvr::qvr_isKeyWindow(window) && qvr::isOrOwnsFirstResponder(field);
}

QString Clean(const QString& name)
{
    QString clean;
    clean.reserve(std::min(name.size(), kLongest));
    for (const QChar c : name)
    {
        if (clean.size() == kLongest)
            break;
        if (c.category() != QChar::Other_Control)
            clean += c;
    }
    return clean;
}

void ShowSelected(QVTextField* field, const QString& name)
{
    field->setStringValue(name);
    if (QLineEdit* edit = field->lineEdit())
        edit->selectAll();
}
} // namespace LearnedDeviceName
