#include "MFramework/XAXApplicationElement.h"

#include "Platform/Platform.h"
#include "XCAF/QVRRunningApplication.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XRunningApplicationsList.h"

using Platform::Accessibility;

XAXApplicationElement::XAXApplicationElement()
{
    qint64 processIdentifier = 0;
    if (Platform::IsMainThread())
    {
        const auto front = XRunningApplicationsList::GetApplication(1);
        if (!front)
        {
            QVAssertFailed("rapp");
            return;
        }
        processIdentifier = front->processIdentifier();
    }
    else
        processIdentifier = Accessibility::Current().FrontProcessIdentifier();
    if (processIdentifier == 0)
    {
        QVAssertFailed("rapp.processIdentifier");
        return;
    }
    mElement = Accessibility::Current().ApplicationElement(processIdentifier);
}

XAXApplicationElement::XAXApplicationElement(const QVRRunningApplication& application)
    : XAXApplicationElement(application ? application.processIdentifier() : 0)
{
}

XAXApplicationElement::XAXApplicationElement(qint64 processIdentifier)
{
    if (processIdentifier > 0)
        mElement = Accessibility::Current().ApplicationElement(processIdentifier);
}

std::optional<QString> XAXApplicationElement::GetTitle() const
{
    if (IsEmpty())
        return std::nullopt;
    qint64 processIdentifier = 0;
    if (GetOwner(processIdentifier) != 0)
        return std::nullopt;
    // The running-applications list is the main thread's.
    if (Platform::IsMainThread())
        if (const auto record = QVRRunningApplication::RunningApplicationWithProcessIdentifier(processIdentifier);
            record && !record.displayName().isEmpty())
            return record.displayName();
    return QStringLiteral("pid<%1>").arg(processIdentifier);
}

XIcon XAXApplicationElement::GetApplicationIcon() const
{
    // Icons of other processes come with the interface toolkit; until then every application
    // shows the generic one.
    XIcon icon(QVIconRegistry::kGenericApplication);
    QVAssertText(icon.Defined(), "!!icon");
    return icon;
}

void XAXApplicationElement::SetFrontmost()
{
    if (!IsEmpty())
        WriteAttribute(QStringLiteral("AXFrontmost"), true);
}

XAXMenuBar XAXApplicationElement::GetMenuBar() const
{
    return XAXMenuBar(CopyAttributeValueAsElement(QStringLiteral("AXMenuBar")).value_or(Platform::AccessibleElement()));
}

XAXWindowElement XAXApplicationElement::GetMainWindow() const
{
    return XAXWindowElement(
        CopyAttributeValueAsElement(QStringLiteral("AXMainWindow")).value_or(Platform::AccessibleElement()));
}

XAXWindowElement XAXApplicationElement::GetFocusedOrMainWindow() const
{
    if (IsEmpty())
        return {};
    if (auto focused = CopyAttributeValueAsElement(QStringLiteral("AXFocusedWindow")))
        return XAXWindowElement(*focused);
    return GetMainWindow();
}
