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
// outside the family with the same messages as the XML writer. Its encoding rules live in
// XBinaryPlistEncoder.h, which programs without Qt use to write the same bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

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

    // Receives the items of one array of the root dictionary while the rest of the file is still
    // being read, so that a reader on another thread can use each as soon as it is whole. Called
    // on the reading thread, in the array's order.
    class ItemSink
    {
    public:
        virtual ~ItemSink() = default;
        // The root is a dictionary and the array has begun: its items follow.
        virtual void Begin() = 0;
        virtual void Item(QVariant&& item) = 0;
    };
    // As Read, but the items of the array under `key` in the root dictionary (the first such key)
    // go to `sink` as each is read, and that array is left empty in the value returned. A failure
    // can come after some items went to `sink`; the caller then drops what it made of them.
    static QVResult<QVariant> Read(const QByteArray& data, const QString& key, ItemSink& sink);

    // A large file's first large array is read by several threads. Tests and benchmarks set
    // how large (in objects) and how many threads (0: one per processor, at most eight).
    static void SetParallelReadForTesting(uint64_t minObjects, unsigned threads);
    static void ResetParallelReadForTesting();
    static QVResult<QByteArray> Write(const QVariant& value);
    // Write's bytes as pieces to be sent one after another, without copying the large ones: a
    // data object of `shareFrom` bytes or more is a piece of its own that shares the value's
    // buffer, between the bytes before and after it.
    static QVResult<std::vector<QByteArray>> WritePieces(const QVariant& value, qsizetype shareFrom);
};
