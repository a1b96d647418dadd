// Substring: selects a range of a source's text by one of six range kinds whose numbers are
// calculations (which may read the text's length as LENGTH), and writes that range, or the text
// without it, to a destination, by default back into the source.
#pragma once

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "Actions/Sources/ActionTextDestination.h"
#include "Actions/Sources/ActionTextSource.h"
#include "Utility/Text/StringRange.h"
#include "XCAF/XPlistFields.h"

class ASubstring : public HActionOf<ASubstring, HActionType::Substring>
{
public:
    ASubstring();

    float DoAction() override;

    void SetFirst(const QString& expression) { mFirst = expression; }
    void SetSecond(const QString& expression) { mSecond = expression; }
    const QString& GetFirst() const { return mFirst; }
    const QString& GetSecond() const { return mSecond; }
    StringRangeType GetRangeType() const { return mRangeType; }
    void SetRangeType(StringRangeType type) { mRangeType = type; }
    bool GetDelete() const { return mDelete; }
    void SetDelete(bool remove) { mDelete = remove; }
    ActionTextSource& Source() { return mSource; }
    const ActionTextSource& Source() const { return mSource; }
    const ActionTextDestination& Destination() const { return mDestination; }
    ActionTextDestination& Destination() { return mDestination; }

    QString InternalGetActionDescriptionString() const override;
    void UpdateToDefaultValues(bool forNewAction) override;
    XIcon GetActionXIcon() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

private:
    friend HActionOf;
    static const PlistFields<ASubstring>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    // The range kind is required: an action without a known one cannot be loaded.
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const ASubstring& from);

    ActionTextSource mSource;
    ActionTextDestination mDestination;
    StringRangeType mRangeType{};
    bool mDelete{};
    QString mFirst;
    QString mSecond;
};
