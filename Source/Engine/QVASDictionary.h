// A persistent dictionary as a scripting element of the engine; its name is also its unique
// ID. A dictionary exists only through its keys, which it hands out as key elements, cached
// between reads so that a script deleting "key N" deletes what its own read listed.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "Engine/QVASDictionaryKey.h"
#include "MFramework/QVASElement.h"
#include "Utility/Tokens/QVDictionary.h"

class QVBusReply;

class QVASDictionary : public QVASElement, public std::enable_shared_from_this<QVASDictionary>
{
public:
    QVASDictionary() = default;
    explicit QVASDictionary(const QString& dictionary) : QVASElement(dictionary, dictionary) {}

    // The name is the unique ID as well.
    void setName(const QString& name) override;

    // The key elements, refreshed from the store: cached elements of keys still there are kept.
    const std::vector<std::shared_ptr<QVASDictionaryKey>>& dictionaryKeys();
    std::shared_ptr<QVASDictionaryKey> valueInDictionaryKeysWithUniqueID(const QString& uniqueID) const;
    // Adds a key element made by a script and stores its held value under its name; `done` runs
    // once that write has run.
    void insertInDictionaryKeys(const std::shared_ptr<QVASDictionaryKey>& key, QVDictionary::WriteCompletion done = {});
    // Deletes the key listed at `index` by the last read; a bad index fails `reply` with -2700.
    // False when it failed; `done` runs only after a deletion that was queued.
    bool removeFromDictionaryKeysAtIndex(int64_t index, const QVBusReply& reply, QVDictionary::WriteCompletion done);
    bool removeObjectFromDictionaryKeysAtIndex(int64_t index, const QVBusReply& reply,
                                               QVDictionary::WriteCompletion done)
    {
        return removeFromDictionaryKeysAtIndex(index, reply, std::move(done));
    }

    void insertYourself() const;
    // Deletes every key, which deletes the dictionary. `done` runs on the main thread once the
    // last deletion has run, with false when any of them failed.
    void removeYourself(QVDictionary::WriteCompletion done) const;

    QString description() const override;

private:
    void lazySetupDictionaryKeys();

    std::optional<std::vector<std::shared_ptr<QVASDictionaryKey>>> mKeys;
};
