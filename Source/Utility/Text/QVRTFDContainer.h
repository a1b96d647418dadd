// The saved form of styled text with attachments ("RTFD"): the RTF text and the bytes of each
// attachment in one block of data, so that it fits one property-list value.
//
// Layout, all integers unsigned 32-bit big-endian:
//   8 bytes   "QVRTFD" 0x00 0x01 (magic and version 1)
//   4 bytes   number of entries, at least 1
//   entries   name length, name (UTF-8), data length, data
// The first entry is "TXT.rtf", the RTF text; every other entry is an attachment, named as the
// text's {\*\qvimage NAME} or {\*\qvfile NAME} group refers to it.
//
// The container comes from outside like RTF does: every length is checked against the bytes
// that remain, names are at most kMaximumNameLength bytes and entries at most kMaximumEntries.
#pragma once

#include <QByteArray>

#include "Platform/QVResult.h"
#include "Utility/Text/QVRTFReader.h"
#include "Utility/Text/QVRTFWriter.h"

class QVRTFDContainer
{
public:
    static constexpr int kMaximumEntries = 10000;
    static constexpr int kMaximumNameLength = 1024;

    struct Contents
    {
        QByteArray rtf;
        QVRTFReader::Attachments attachments;
    };

    static QByteArray Pack(const QByteArray& rtf, const QVRTFWriter::Attachments& attachments);
    static QVResult<Contents> Unpack(const QByteArray& data);
    // Whether the data begins like a container (cheap; says nothing about the rest).
    static bool HasMagic(const QByteArray& data);
};
