// Styled text as text actions pass it around: the plain string, its styled form (HTML, empty
// when it has none), and whether it was made from plain text.
#pragma once

#include <QString>

struct QVAttributedString
{
    QString string;
    QString html;
    bool wasPlainText = false;

    static QVAttributedString FromPlain(const QString& text)
    {
        return QVAttributedString{text, QString(), true};
    }
    void setWasPlainText(bool plain) { wasPlainText = plain; }
    bool operator==(const QVAttributedString& other) const = default;
};
