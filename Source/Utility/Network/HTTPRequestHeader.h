// One HTTP/1.x request header block as the web server's listener hands it over: the request line
// and the fields up to and including the empty line. Our own reader, because the handler needs
// little of HTTP and must refuse what it does not understand rather than guess: a header that
// is not complete, longer than kMaximumSize, or with a line it cannot read is refused whole.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

#include "Platform/QVResult.h"

class HTTPRequestHeader
{
public:
    // The listener never reads more than this before the empty line.
    static constexpr qsizetype kMaximumSize = 64 * 1024;

    // Fails when the bytes are empty, longer than kMaximumSize, do not end with the empty line
    // (or hold anything after it), or when the request line or a field line is malformed.
    static QVResult<HTTPRequestHeader> Parse(const QByteArray& bytes);

    // As sent ("GET", "head", ...): the caller decides which methods it serves.
    const QByteArray& Method() const { return mMethod; }
    // "HTTP/1.1"; always begins "HTTP/1.".
    const QByteArray& Version() const { return mVersion; }
    // The path of the request target, still percent-encoded; begins "/".
    const QByteArray& Path() const { return mPath; }
    // The text after the first "?" of the target (without a "#" fragment), still
    // percent-encoded; nullopt when there is no "?".
    const std::optional<QByteArray>& Query() const { return mQuery; }

    // The value of the first field of that name (compared without regard to case), Latin-1,
    // without surrounding blanks.
    std::optional<QString> Field(const QByteArray& name) const;
    int FieldCount(const QByteArray& name) const;

    // The path with its percent escapes decoded (UTF-8, else Latin-1; "+" stays).
    QString DecodedPath() const;
    // The query with its percent escapes decoded except those of "%", "=", "&" and "+", which
    // keep its structure for the split into fields; invalid UTF-8 leaves it as it came.
    std::optional<QString> DecodedQuery() const;

private:
    QByteArray mMethod;
    QByteArray mVersion;
    QByteArray mPath;
    std::optional<QByteArray> mQuery;
    std::vector<std::pair<QByteArray, QString>> mFields; // names in lower case
};
