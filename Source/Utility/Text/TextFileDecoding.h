// The text of a file read as text: a UTF-8, UTF-16 or UTF-32 byte-order mark decides the
// encoding, otherwise the bytes must be UTF-8. The bytes come from anywhere, so malformed ones
// give an error that says why they are not text, never a lossy text.
#pragma once

#include <QByteArray>
#include <QString>

#include "Platform/QVResult.h"

QVResult<QString> DecodeTextFileData(const QByteArray& data);
