// Reads RTF from any writer into styled text: fonts, sizes, bold, italic, underline, foreground
// and background colours (\cf, \cb, \highlight, \chcbpat), paragraphs and line breaks, tabs,
// \u escapes with their \uc fallbacks, \'hh bytes in code page 1252, pictures as image
// attachments, and field results. Other destinations (style sheets, document information,
// headers, field instructions, anything starved with \*) are skipped.
//
// The input comes from outside (clipboards, saved macros, files), so the reader is bounded:
// it refuses data over kMaximumSize and groups nested deeper than kMaximumDepth, keeps at most
// kMaximumTableEntries fonts and colours, and reads every byte at most a fixed number of times,
// so no input crashes it or makes it hang.
#pragma once

#include <map>

#include <QByteArray>
#include <QString>

#include "Platform/QVResult.h"

class QVStyledText;

class QVRTFReader
{
public:
    static constexpr qsizetype kMaximumSize = 256 * 1024 * 1024;
    static constexpr int kMaximumDepth = 512;
    static constexpr int kMaximumTableEntries = 4096;

    using Attachments = std::map<QString, QByteArray>;

    // `attachments` resolves the {\*\qvimage NAME} and {\*\qvfile NAME} references of an
    // RTFD container; without it they are skipped.
    static QVResult<QVStyledText> Read(const QByteArray& data, const Attachments* attachments = nullptr);
};
