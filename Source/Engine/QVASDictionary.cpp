#include "Engine/QVASDictionary.h"

#include <map>

#include "Engine/QVEngineBusService.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kDictionaryKeysProperty = QStringLiteral("dictionaryKeys");
} // namespace

// ---- QVASDictionaryKey

std::shared_ptr<QVASDictionary> QVASDictionaryKey::dictionary() const
{
    return std::dynamic_pointer_cast<QVASDictionary>(container());
}

QString QVASDictionaryKey::value() const
{
    QVLog("AppleScriptAll", "QVASDictionaryKey value %@", name());
    if (const std::shared_ptr<QVASDictionary> owner = dictionary(); owner && hasContainer())
        return QVDictionary::Value(owner->name(), name()).value_or(QString());
    return mValue;
}

void QVASDictionaryKey::setValue(const QString& value, QVDictionary::WriteCompletion done)
{
    QVLog("AppleScript", "QVASDictionaryKey setValue %@", name());
    if (const std::shared_ptr<QVASDictionary> owner = dictionary(); owner && hasContainer())
    {
        if (!QVDictionary::SetValue(owner->name(), name(), value, done) && done)
            done(false);
        return;
    }
    mValue = value;
    if (done)
        done(true);
}

QString QVASDictionaryKey::description() const
{
    return QVFormat("<QVASDictionaryKey named %@ with UID %@>", name(), uniqueID());
}

// ---- QVASDictionary

void QVASDictionary::setName(const QString& name)
{
    QVASElement::setName(name);
    setUniqueID(name);
}

void QVASDictionary::lazySetupDictionaryKeys()
{
    std::map<QString, std::shared_ptr<QVASDictionaryKey>> cached;
    if (mKeys)
        for (const std::shared_ptr<QVASDictionaryKey>& key : *mKeys)
            cached.emplace(key->name(), key);
    std::vector<std::shared_ptr<QVASDictionaryKey>> keys;
    for (const QString& key : QVDictionary::Keys(name()))
    {
        if (const auto found = cached.find(key); found != cached.end())
        {
            keys.push_back(found->second);
            continue;
        }
        auto element = std::make_shared<QVASDictionaryKey>(key, QVFormat("%@:%@", name(), key));
        element->setUIDContainer(shared_from_this(), kDictionaryKeysProperty);
        keys.push_back(std::move(element));
    }
    mKeys = std::move(keys);
}

const std::vector<std::shared_ptr<QVASDictionaryKey>>& QVASDictionary::dictionaryKeys()
{
    QVLog("AppleScript", "QVASDictionary dictionaryKeys %@", name());
    lazySetupDictionaryKeys();
    return *mKeys;
}

std::shared_ptr<QVASDictionaryKey> QVASDictionary::valueInDictionaryKeysWithUniqueID(const QString& uniqueID) const
{
    if (mKeys)
        for (const std::shared_ptr<QVASDictionaryKey>& key : *mKeys)
            if (key->uniqueID() == uniqueID)
                return key;
    return nullptr;
}

void QVASDictionary::insertInDictionaryKeys(const std::shared_ptr<QVASDictionaryKey>& key,
                                            QVDictionary::WriteCompletion done)
{
    QVLog("AppleScript", "QVASDictionary insertInDictionaryKeys %@ into %@", key->name(), name());
    const QString value = key->value();
    lazySetupDictionaryKeys();
    mKeys->push_back(key);
    key->setUIDContainer(shared_from_this(), kDictionaryKeysProperty);
    if (!QVDictionary::SetValue(name(), key->name(), value, done) && done)
        done(false);
}

bool QVASDictionary::removeFromDictionaryKeysAtIndex(int64_t index, const QVBusReply& reply,
                                                     QVDictionary::WriteCompletion done)
{
    QVLog("AppleScript", "QVASDictionary removeFromDictionaryKeysAtIndex %d", int(index));
    if (!mKeys || index < 0 || index >= int64_t(mKeys->size()))
    {
        reply.Fail(-2700, mKeys ? QStringLiteral("Dictionary Keys index too large, which should never happen")
                                : QStringLiteral("Dictionary Keys requested but no cached array, help!"));
        return false;
    }
    const std::shared_ptr<QVASDictionaryKey> key = (*mKeys)[size_t(index)];
    mKeys->erase(mKeys->begin() + index);
    if (!QVDictionary::SetValue(name(), key->name(), QString(), done) && done)
        done(false);
    return true;
}

void QVASDictionary::insertYourself() const
{
    QVLog("AppleScript", "insertYourself dictionary %@", name());
}

void QVASDictionary::removeYourself(QVDictionary::WriteCompletion done) const
{
    QVLog("AppleScript", "removeYourself dictionary %@", name());
    const QStringList keys = QVDictionary::Keys(name());
    if (keys.isEmpty())
    {
        done(true);
        return;
    }
    // Every deletion's completion arrives, in order, on the main thread.
    auto outcome = std::make_shared<std::pair<qsizetype, bool>>(keys.size(), true);
    const auto deleted = [outcome, done](bool written) {
        outcome->second = outcome->second && written;
        if (--outcome->first == 0)
            done(outcome->second);
    };
    for (const QString& key : keys)
        if (!QVDictionary::SetValue(name(), key, QString(), deleted))
            deleted(false);
}

QString QVASDictionary::description() const
{
    return QVFormat("<QVASDictionary named %@ with UID %@>", name(), uniqueID());
}
