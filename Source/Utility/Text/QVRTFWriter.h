// Writes styled text as RTF that word processors read: a font table and a colour table, then
// the text with \plain and the run's character formatting at each change of run, paragraphs as
// \par, and every character outside printable ASCII as a \u escape with "?" for readers
// without Unicode. Sizes are kept to the half point.
#pragma once

#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

class QVStyledText;

class QVRTFWriter
{
public:
    using Attachments = std::vector<std::pair<QString, QByteArray>>;

    // Without `attachments`, images are written inline as pictures and files are left out;
    // with it, every attachment is written as a {\*\qvimage NAME} or {\*\qvfile NAME} reference and its bytes
    // are added to `attachments` under NAME (see QVRTFDContainer).
    static QByteArray Write(const QVStyledText& text, Attachments* attachments = nullptr);
};
