// The groups of a binary macro file, handed from the thread that reads the file to the one that
// builds the model, one by one as each is read: the builder makes a group while the next ones are
// still being read, instead of waiting for the whole file (the read and the build take about as
// long as each other). The engine's reload and the editor's start-up load both read this way.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include <QVariant>

#include "Platform/QVResult.h"
#include "XCAF/XBinaryPropertyList.h"

class MMacroGroupStream final : public XBinaryPropertyList::ItemSink
{
public:
    MMacroGroupStream() = default;
    MMacroGroupStream(const MMacroGroupStream&) = delete;
    MMacroGroupStream& operator=(const MMacroGroupStream&) = delete;
    // The read refers to this object until it ends, however the builder's part ends.
    ~MMacroGroupStream();

    // The reading thread's side.
    void Begin() override;
    void Item(QVariant&& item) override;
    void End(QVResult<QVariant>&& result);

    // The builder's side. True once the groups have begun; false when the read ended without them.
    bool WaitForBegin();
    // The next group element; nullopt once the read has ended and every element was taken.
    std::optional<QVariant> Next();
    // The whole read's result (its group array left empty), waiting for its end.
    QVResult<QVariant> TakeResult();

private:
    void WaitForEnd();

    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mBegun = false;
    std::deque<QVariant> mItems;
    std::optional<QVResult<QVariant>> mResult;
};
