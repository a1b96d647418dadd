#include "MFramework/XAXUIElement.h"

#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"

using Platform::Accessibility;
using Platform::AccessibleElement;

namespace
{
QString ValueText(const QVariant& value)
{
    if (!value.isValid())
        return QStringLiteral("(null)");
    if (value.canConvert<AccessibleElement>() && value.typeId() == qMetaTypeId<AccessibleElement>())
        return XAXUIElement(value.value<AccessibleElement>()).Description();
    if (value.typeId() == QMetaType::QVariantList)
    {
        QStringList parts;
        for (const QVariant& entry : value.toList())
            parts << ValueText(entry);
        return QStringLiteral("(") + parts.join(QStringLiteral(", ")) + QStringLiteral(")");
    }
    if (value.typeId() == QMetaType::QPointF)
        return QStringLiteral("{%1, %2}").arg(value.toPointF().x()).arg(value.toPointF().y());
    if (value.typeId() == QMetaType::QSizeF)
        return QStringLiteral("{%1, %2}").arg(value.toSizeF().width()).arg(value.toSizeF().height());
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return XAXCutForLog(value.toString());
}
} // namespace

QString XAXCutForLog(const QString& text, int length)
{
    if (text.size() <= length)
        return text;
    return text.left(length) + QStringLiteral("…");
}

XAXUIElement::XAXUIElement(XAXUIElement&& other) noexcept : mElement(std::exchange(other.mElement, {})) {}

XAXUIElement& XAXUIElement::operator=(XAXUIElement&& other) noexcept
{
    if (this != &other)
        mElement = std::exchange(other.mElement, {});
    return *this;
}

XAXUIElement& XAXUIElement::operator=(const AccessibleElement& element)
{
    mElement = element;
    return *this;
}

bool XAXUIElement::IsEqual(const AccessibleElement& other) const
{
    QVAssertText(!mElement.IsEmpty() && !other.IsEmpty(), "mElement && other");
    return mElement == other;
}

std::optional<QString> XAXUIElement::GetTitle(const std::optional<QString>& fallback) const
{
    return CopyAttributeValueAsString(QStringLiteral("AXTitle"), fallback);
}

QVariant XAXUIElement::CopyAttributeValue(const QString& attribute) const
{
    if (mElement.IsEmpty())
        return {};
    return Accessibility::Current().CopyAttributeValue(mElement, attribute);
}

std::optional<AccessibleElement> XAXUIElement::CopyAttributeValueAsElement(const QString& attribute) const
{
    const QVariant value = CopyAttributeValue(attribute);
    if (value.typeId() != qMetaTypeId<AccessibleElement>())
        return std::nullopt;
    AccessibleElement element = value.value<AccessibleElement>();
    return element.IsEmpty() ? std::nullopt : std::optional(element);
}

std::optional<bool> XAXUIElement::CopyAttributeValueAsBoolean(const QString& attribute) const
{
    const QVariant value = CopyAttributeValue(attribute);
    return value.typeId() == QMetaType::Bool ? std::optional(value.toBool()) : std::nullopt;
}

std::optional<double> XAXUIElement::CopyAttributeValueAsNumber(const QString& attribute) const
{
    const QVariant value = CopyAttributeValue(attribute);
    switch (value.typeId())
    {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

std::optional<QVariantList> XAXUIElement::CopyAttributeValueAsArray(const QString& attribute) const
{
    const QVariant value = CopyAttributeValue(attribute);
    return value.typeId() == QMetaType::QVariantList ? std::optional(value.toList()) : std::nullopt;
}

std::optional<QVariantList> XAXUIElement::CopyAttributeValues(const QString& attribute, qsizetype index,
                                                              qsizetype maximum) const
{
    if (mElement.IsEmpty())
        return std::nullopt;
    const QVariant value = Accessibility::Current().CopyAttributeValues(mElement, attribute, index, maximum);
    return value.typeId() == QMetaType::QVariantList ? std::optional(value.toList()) : std::nullopt;
}

QVariant XAXUIElement::CopyAttributeValueAsAXValue(const QString& attribute) const
{
    QVariant value = CopyAttributeValue(attribute);
    return value.typeId() == QMetaType::QPointF || value.typeId() == QMetaType::QSizeF ? value : QVariant();
}

std::optional<QString> XAXUIElement::CopyAttributeValueAsString(const QString& attribute,
                                                                const std::optional<QString>& fallback) const
{
    const QVariant value = CopyAttributeValue(attribute);
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return fallback;
}

QString XAXUIElement::GetAttributeValueAsString(const QString& attribute, const QString& fallback) const
{
    return CopyAttributeValueAsString(attribute, fallback).value_or(QString());
}

bool XAXUIElement::GetPosition(QPointF& position) const
{
    const QVariant value = CopyAttributeValue(QStringLiteral("AXPosition"));
    if (value.typeId() != QMetaType::QPointF)
        return false;
    position = value.toPointF();
    return true;
}

bool XAXUIElement::GetSize(QSizeF& size) const
{
    const QVariant value = CopyAttributeValue(QStringLiteral("AXSize"));
    if (value.typeId() != QMetaType::QSizeF)
        return false;
    size = value.toSizeF();
    return true;
}

bool XAXUIElement::SetPosition(const QPointF& position)
{
    QVLog("XAXUIElement", "Window SetPosition %@ to %@", Description(), ValueText(position));
    if (mElement.IsEmpty())
        return false;
    if (const int error = WriteAttribute(QStringLiteral("AXPosition"), position))
        QVLog("display", "Window SetPositionA %@ resulted in an error %d", Description(), error);
    const int error = WriteAttribute(QStringLiteral("AXPosition"), position);
    if (error)
        QVLog("display", "Window SetPositionB %@ resulted in an error %d", Description(), error);
    return error == 0;
}

bool XAXUIElement::SetSize(const QSizeF& size)
{
    QVLog("XAXUIElement", "Window SetSize %@ to %@", Description(), ValueText(size));
    if (mElement.IsEmpty() || !size.isValid())
    {
        QVLog("display", "Window SetSize %@ failed to create value", Description());
        return false;
    }
    if (const int error = WriteAttribute(QStringLiteral("AXSize"), size))
        QVLog("display", "Window SetSizeA %@ resulted in an error %d", Description(), error);
    const int error = WriteAttribute(QStringLiteral("AXSize"), size);
    if (error)
        QVLog("display", "Window SetSizeB %@ resulted in an error %d", Description(), error);
    return error == 0;
}

int XAXUIElement::WriteAttribute(const QString& attribute, const QVariant& value)
{
    if (mElement.IsEmpty())
        return Platform::kAXErrorInvalidUIElement;
    return Accessibility::Current().SetAttributeValue(mElement, attribute, value);
}

bool XAXUIElement::IsEnabled(bool& enabled, bool fallback) const
{
    enabled = fallback;
    const auto value = CopyAttributeValueAsBoolean(QStringLiteral("AXEnabled"));
    if (!value)
        return false;
    enabled = *value;
    return true;
}

QVResult<QVariant> XAXUIElement::ReadStateAttribute(const QString& attribute) const
{
    QVariant value = CopyAttributeValue(attribute);
    if (value.typeId() != qMetaTypeId<Platform::AccessibleReadError>())
        return value;
    const QString message = value.value<Platform::AccessibleReadError>().message;
    QVLog("always", "Reading %@ of %@ failed: %@", attribute, Description(), message);
    return QVFailure(message);
}

QVResult<bool> XAXUIElement::ReadIsEnabled(bool fallback) const
{
    const QVResult<QVariant> value = ReadStateAttribute(QStringLiteral("AXEnabled"));
    if (!value)
        return QVFailure(value.error());
    return value->typeId() == QMetaType::Bool ? value->toBool() : fallback;
}

bool XAXUIElement::GetIsEnabled(bool fallback) const
{
    bool enabled = fallback;
    IsEnabled(enabled, fallback);
    return enabled;
}

bool XAXUIElement::IsHidden(bool& hidden, bool fallback) const
{
    hidden = fallback;
    const auto value = CopyAttributeValueAsBoolean(QStringLiteral("AXHidden"));
    if (!value)
        return false;
    hidden = *value;
    return true;
}

bool XAXUIElement::GetIsHidden(bool fallback) const
{
    bool hidden = fallback;
    IsHidden(hidden, fallback);
    return hidden;
}

int XAXUIElement::GetOwner(qint64& processIdentifier) const
{
    processIdentifier = 0;
    const int error = mElement.IsEmpty() ? int(Platform::kAXErrorInvalidUIElement)
                                         : Accessibility::Current().ProcessIdentifier(mElement, &processIdentifier);
    if (error != 0)
        XErrorHandlerReportAssertion("err == 0 ", "", __FILE__, __LINE__, error);
    return error;
}

int XAXUIElement::PerformAction(const QString& action) const
{
    const int error = mElement.IsEmpty() ? int(Platform::kAXErrorInvalidUIElement)
                                         : Accessibility::Current().PerformAction(mElement, action);
    if (error != 0)
        QVLog("always", "AXUIElementPerformAction %@ on %@ returned %d", action, Description(), error);
    if (error == Platform::kAXErrorAttributeUnsupported || error == Platform::kAXErrorActionUnsupported)
        return 0;
    return error;
}

std::optional<QStringList> XAXUIElement::CopyActionNames() const
{
    std::optional<QStringList> names =
        mElement.IsEmpty() ? std::nullopt : Accessibility::Current().ActionNames(mElement);
    if (!names)
        XErrorHandlerReportAssertion("err == 0 ", "", __FILE__, __LINE__, Platform::kAXErrorFailure);
    return names;
}

void XAXUIElement::DumpAttribues() const
{
    QVLog("always", "XAXUIElement::DumpAttribues %@", Description());
    if (mElement.IsEmpty())
        return;
    for (const QString& name : Accessibility::Current().AttributeNames(mElement))
        QVLog("always", "Attribute %@ -> %@", name, ValueText(CopyAttributeValue(name)));
}

QString XAXUIElement::Description() const
{
    if (mElement.IsEmpty())
        return QStringLiteral("<AXUIElement (null)>");
    return QStringLiteral("<AXUIElement %1 %2>").arg(mElement.bus, mElement.path);
}
