// One source of text items for the For Each action. A collection answers through the iteration
// protocol: the caller calls CollectionTestStart, then CollectionGetNext until it answers
// nothing (polling again later after "not yet"), or CollectionTestAbort when it gives up early.
// Every start drops what an earlier iteration left, because a retried loop body starts the same
// collection again. Types whose items are all known at start override only
// CollectionTestGetResults and use the array-backed iteration of this base.
#pragma once

#include <memory>

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include "Collections/CCollectionType.h"
#include "Collections/CollectionAnswer.h"
#include "MFramework/ElementSupport.h"
#include "MFramework/XIcon.h"
#include "Platform/QVFormat.h"
#include "Utility/Tokens/TokenText.h"

class StringSearchee;

class CBaseCollection
{
public:
    virtual ~CBaseCollection();

    // A new collection of `type`: its defaults, then, with a dictionary, the keys read from it.
    // Null for a number outside the table. May throw XException while loading.
    static std::unique_ptr<CBaseCollection> Create(CollectionType type,
                                                   const QVariantMap* dictionary = nullptr);
    // The loading factory: throws XException ("dictionary && dictionary->IsCorrectTypeID()" for
    // a value that is not a dictionary, "good" for a missing or unknown type).
    static std::unique_ptr<CBaseCollection> CreateFromPropertyList(const QVariant& value);
    // Developer output: the help names of every collection type, one a line, as "Collections.txt"; only with the
    // editor preference WriteHelpFiles.
    static void WriteWikiHelpData();
    // "CollectionType" and the type's own keys; "CollectionType2" is read, never written.
    QVariantMap CopyToPropertyList() const;
    // What a list writes for this element; a kept element that could not be read writes the
    // value it was read from.
    virtual QVariant ListElementValue() const { return CopyToPropertyList(); }

    virtual void SaveSubclassToDictionary(QVariantMap&) const {}
    virtual void LoadSubclassFromDictionary(const QVariantMap&) {}
    // Only with a collection of the same type; negative, zero or positive.
    virtual int CompareWithSame(const CBaseCollection& other) const;
    // Orders by type first, then by the type's own settings.
    int Compare(const CBaseCollection& other) const;
    virtual std::unique_ptr<CBaseCollection> Clone() const = 0;
    virtual CollectionType GetCollectionType() const = 0;

    virtual void CollectionTestStart();
    virtual CollectionAnswer CollectionGetNext();
    virtual void CollectionTestAbort();
    // Every item at once, for the array-backed iteration; the base has none.
    virtual QStringList CollectionTestGetResults() { return {}; }

    virtual QString GetCollectionEditorDescription() const;
    virtual QString GetCollectionTypeDescription() const;
    virtual QString GetDescription() const = 0;
    virtual XIcon GetXIcon() const;
    // The editor brings a collection added from the catalogue to this system's defaults.
    virtual void UpdateToDefaultValues(bool forNewAction) { Q_UNUSED(forNewAction); }
    int CompareWith(const CBaseCollection& other) const
    {
        if (GetCollectionType() != other.GetCollectionType())
            return GetCollectionType() < other.GetCollectionType() ? -1 : 1;
        return CompareWithSame(other);
    }
    virtual void AddMatchStrings(StringSearchee& searchee) const;
    // The type description without " Collection", blanks as "_", apostrophes removed.
    virtual QString WikiName() const;

protected:
    CBaseCollection() = default;
    // A copy carries the settings only; iteration state starts empty.
    CBaseCollection(const CBaseCollection&) {}
    CBaseCollection& operator=(const CBaseCollection&) = delete;

    // The localized text of "<prefix><Type>Title".
    QString TitleText(const char* prefix) const;

private:
    QStringList mResults;
    qsizetype mPosition = 0;
};

// The shared helpers of the collection types.
namespace CollectionSupport
{
using ElementSupport::CompareText;
using ElementSupport::CompareValue;
using ElementSupport::ExpandTokens;
using ElementSupport::LocalizedFormat;
using ElementSupport::LocalizedText;
} // namespace CollectionSupport
