// HTML 4.01 character entity references (252 names; the apostrophe has none).
#pragma once

#include <QString>

class XHTMLEntities
{
public:
    static constexpr int kMaxEntityNameLength = 8;

    // Every UTF-16 unit that has a named reference becomes "&name;".
    static QString GetEncoded(const QString& text);
    // As GetEncoded, but only for units of 128 and above.
    static QString GetNonASCIIEncoded(const QString& text);
    // Every unit that has a named reference becomes "&#code;".
    static QString GetEncodedNumeric(const QString& text);
    // Named (case-sensitive), decimal and hexadecimal references become one UTF-16 unit (the
    // number's low 16 bits); anything it cannot decode stays as it is.
    static QString GetDecoded(const QString& text);
};
