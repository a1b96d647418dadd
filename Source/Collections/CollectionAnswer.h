// What a collection answers when asked for its next item: an item, nothing (the collection is
// exhausted), or "not yet" (an item is on its way; ask again on a later tick). A collection
// never hands out "not yet" as an item.
#pragma once

#include <cstdint>
#include <utility>

#include <QString>

class CollectionAnswer
{
public:
    static CollectionAnswer Item(QString text) { return CollectionAnswer(kItem, std::move(text)); }
    static CollectionAnswer Nothing() { return CollectionAnswer(kNothing, QString()); }
    static CollectionAnswer NotYet() { return CollectionAnswer(kNotYet, QString()); }

    bool IsItem() const { return mKind == kItem; }
    bool IsNothing() const { return mKind == kNothing; }
    bool IsNotYet() const { return mKind == kNotYet; }
    // The item's text; empty for the other answers.
    const QString& Text() const { return mText; }
    QString TakeText() { return std::move(mText); }

private:
    enum Kind : uint8_t
    {
        kNothing,
        kItem,
        kNotYet,
    };
    CollectionAnswer(Kind kind, QString text) : mKind(kind), mText(std::move(text)) {}

    Kind mKind;
    QString mText;
};
