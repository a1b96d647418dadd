// Our own reader and writer of binary property lists (bplist00), decoding straight into the
// value family of XPropertyList.h. Callers go through PlistFromData and PlistToData; this pair
// is separate only so that the format's details stay in one place.
//
// Why not libplist for this form: it builds a tree of its own that is then copied into Qt
// values (the larger half of a macro file's load), copies every key, clamps dates to 1933-2069,
// cannot tell -1 from 2^64-1, and crashes or recurses without bound on some damaged files.
//
// The reader refuses, with a message and never a partial value: offsets, references and counts
// that point outside the file; containers inside themselves; nesting deeper than 1024; shared
// containers that would expand past a size proportional to the file; dictionary keys that are
// not texts or hold a NUL character; dates outside what QDateTime holds. A text or data object
// referenced from several places is decoded once and shared by every place (a file's keys are a
// few dozen objects referenced millions of times).
//
// The writer stores each distinct text, number, date, data and UID once and refuses values
// outside the family with the same messages as the XML writer.
#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QVariant>

#include "Platform/QVResult.h"

class XBinaryPropertyList
{
public:
    // Whether `data` claims to be a binary property list (of any version).
    static bool LooksBinary(const QByteArray& data);

    static QVResult<QVariant> Read(const QByteArray& data);

    // A large file's first large array is read by several threads. Tests and benchmarks set
    // how large (in objects) and how many threads (0: one per processor, at most eight).
    static void SetParallelReadForTesting(uint64_t minObjects, unsigned threads);
    static void ResetParallelReadForTesting();
    static QVResult<QByteArray> Write(const QVariant& value);
};
