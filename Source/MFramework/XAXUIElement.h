// One element of another application's interface (a window, a menu, a button), read and driven
// through the platform's accessibility layer. Reads are type-checked: a caller never receives a
// value of a kind it did not ask for; a missing attribute, a failing application or a value of
// another kind all read as nothing, the given fallback or false, and nothing is logged. An
// element whose application went away makes every read fail.
//
// Wrappers are values; each instance is used by one thread at a time. The button search uses
// them on the accessibility thread, where the layer's reads are direct calls.
#pragma once

#include <optional>

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "Platform/Accessibility.h"
#include "Platform/QVResult.h"

class XAXUIElement
{
public:
    XAXUIElement() = default;
    // An empty handle gives an empty wrapper.
    XAXUIElement(const Platform::AccessibleElement& element) : mElement(element) {}
    XAXUIElement(const XAXUIElement&) = default;
    XAXUIElement& operator=(const XAXUIElement&) = default;
    // Moving empties the source.
    XAXUIElement(XAXUIElement&& other) noexcept;
    XAXUIElement& operator=(XAXUIElement&& other) noexcept;
    XAXUIElement& operator=(const Platform::AccessibleElement& element);
    virtual ~XAXUIElement() = default;

    // Both must be present: callers compare only non-empty wrappers.
    virtual bool IsEqual(const Platform::AccessibleElement& other) const;
    // AXTitle as a string, else the fallback.
    virtual std::optional<QString> GetTitle(const std::optional<QString>& fallback) const;

    bool IsEmpty() const { return mElement.IsEmpty(); }
    explicit operator bool() const { return !IsEmpty(); }
    const Platform::AccessibleElement& Element() const { return mElement; }

    QVariant CopyAttributeValue(const QString& attribute) const;
    std::optional<Platform::AccessibleElement> CopyAttributeValueAsElement(const QString& attribute) const;
    std::optional<bool> CopyAttributeValueAsBoolean(const QString& attribute) const;
    // Numbers are integers or reals; a boolean is not a number.
    std::optional<double> CopyAttributeValueAsNumber(const QString& attribute) const;
    std::optional<QVariantList> CopyAttributeValueAsArray(const QString& attribute) const;
    // At most `maximum` values of an array attribute from `index` on.
    std::optional<QVariantList> CopyAttributeValues(const QString& attribute, qsizetype index, qsizetype maximum) const;
    // A position (QPointF) or a size (QSizeF); invalid for anything else.
    QVariant CopyAttributeValueAsAXValue(const QString& attribute) const;
    // The attribute when it is a string, otherwise the fallback (nullopt for a nullopt fallback).
    std::optional<QString> CopyAttributeValueAsString(const QString& attribute,
                                                      const std::optional<QString>& fallback) const;
    QString GetAttributeValueAsString(const QString& attribute, const QString& fallback = QString()) const;

    bool GetPosition(QPointF& position) const;
    bool GetSize(QSizeF& size) const;
    // Each writes twice, whatever the first write answered, and is true when the second
    // write succeeded: some applications adjust a window on the first write and accept only
    // the second.
    bool SetPosition(const QPointF& position);
    bool SetSize(const QSizeF& size);

    // `enabled` first receives the fallback; true when AXEnabled read as a boolean.
    bool IsEnabled(bool& enabled, bool fallback) const;
    bool GetIsEnabled(bool fallback) const;
    // Reads of a state that must not be guessed: an application that did not answer (asked twice
    // by the layer) gives its error, logged with the element, never a state. An element without
    // the attribute gives the fallback (ReadIsEnabled) or an invalid value.
    QVResult<bool> ReadIsEnabled(bool fallback) const;
    QVResult<QVariant> ReadStateAttribute(const QString& attribute) const;
    bool IsHidden(bool& hidden, bool fallback) const;
    bool GetIsHidden(bool fallback) const;

    // The process of the element's application; 0 on success, else an error number (also
    // reported as an assertion).
    int GetOwner(qint64& processIdentifier) const;
    // An action the element does not support, or an attribute it lacks, answers 0.
    int PerformAction(const QString& action) const;
    std::optional<QStringList> CopyActionNames() const;
    // Diagnostic: logs every attribute with its value under "always".
    void DumpAttribues() const;

    // How an element appears in log lines.
    QString Description() const;

protected:
    // One attribute write; windows act on their desktop window where the layer cannot.
    virtual int WriteAttribute(const QString& attribute, const QVariant& value);

    Platform::AccessibleElement mElement;
};

// Log lines quote other applications' texts cut to this many characters.
QString XAXCutForLog(const QString& text, int length = 80);
