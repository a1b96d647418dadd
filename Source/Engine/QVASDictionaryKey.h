// One key of a persistent dictionary as a scripting element: its name is the key and its unique
// ID "<dictionary>:<key>". Inside a dictionary its value is the store's; a key made by a script
// and not yet inserted holds its value itself.
#pragma once

#include <memory>

#include <QString>

#include "MFramework/QVASElement.h"
#include "Utility/Tokens/QVDictionary.h"

class QVASDictionary;

class QVASDictionaryKey : public QVASElement
{
public:
    QVASDictionaryKey() : QVASElement(QString()) {}
    QVASDictionaryKey(const QString& key, const QString& uid) : QVASElement(key, uid) {}

    std::shared_ptr<QVASDictionary> dictionary() const;

    // The store's value (the empty text when missing) inside a dictionary, else the held one.
    QString value() const;
    // Inside a dictionary stores the text under this key (the empty text deletes it); `done`
    // runs once the write has run. Outside one holds the text and runs `done` at once.
    void setValue(const QString& value, QVDictionary::WriteCompletion done = {});

    QString description() const override;

private:
    QString mValue;
};
