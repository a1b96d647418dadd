// Styled text in and out of Qt's text documents, both ways: fonts (family and size), bold,
// italic and underline, foreground and background colours, and attachments (each U+FFFC
// character keeps what it stands for, and an image attachment shows as its image). What a
// document holds beyond that (paragraph styles, tables, lists) does not come back. A
// conversion there and back gives the same styled text, given that every line break carries the
// style of the character before it. Main thread only.
#pragma once

#include "Utility/Text/QVStyledText.h"

class QTextCharFormat;
class QTextDocument;

namespace QVStyledTextDocument
{
// Replaces the document's content with `text`.
void SetDocument(QTextDocument& document, const QVStyledText& text);
QVStyledText FromDocument(const QTextDocument& document);

QTextCharFormat CharFormatFor(const QVTextAttributes& attributes);
QVTextAttributes AttributesFor(const QTextCharFormat& format);
} // namespace QVStyledTextDocument
