// A small panel with the facts of one macro, macro group or smart group: icon, name, group,
// trigger, created, modified, last used, use count, size and time saved. Times read as "Today",
// "Yesterday", a weekday within four days, else a medium date, each with the short time; the
// today and yesterday of those texts follow midnight once 300 seconds have passed since they
// were worked out. The object is held by UID and looked up again on every showing, so a deleted
// one shows the no-selection state. Built from the layout "MacroInspectorView". Main thread.
//
// Stand-in: smart groups show their own facts but are not shown again when their time-dependent
// searches may change.
#pragma once

#include <memory>

#include <unicode/datefmt.h>
#include <unicode/locid.h>

#include <QPointer>
#include <QString>

#include "HIFramework/QVImageView.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVView.h"
#include "Utility/Tokens/DateCalculations.h"

class MMacroSerializedObject;

class MacroInspectorViewController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVView* view READ view WRITE setView)
    Q_PROPERTY(QVView* i_insertionSpot READ insertionSpot WRITE setInsertionSpot)
    Q_PROPERTY(QVImageView* i_displayImage READ displayImage WRITE setDisplayImage)
    Q_PROPERTY(QVTextField* i_displayName READ displayName WRITE setDisplayName)
    Q_PROPERTY(QVTextField* i_displayGroup READ displayGroup WRITE setDisplayGroup)
    Q_PROPERTY(QVTextField* i_displayTrigger READ displayTrigger WRITE setDisplayTrigger)
    Q_PROPERTY(QVTextField* i_displayCreated READ displayCreated WRITE setDisplayCreated)
    Q_PROPERTY(QVTextField* i_displayModified READ displayModified WRITE setDisplayModified)
    Q_PROPERTY(QVTextField* i_displayLastUsed READ displayLastUsed WRITE setDisplayLastUsed)
    Q_PROPERTY(QVTextField* i_displaySize READ displaySize WRITE setDisplaySize)
    Q_PROPERTY(QVTextField* i_displayUseCount READ displayUseCount WRITE setDisplayUseCount)
    Q_PROPERTY(QVTextField* i_displaySaved READ displaySaved WRITE setDisplaySaved)
public:
    Q_INVOKABLE MacroInspectorViewController();
    ~MacroInspectorViewController() override;

    // The controller with its view loaded, showing the no-selection state; null (logged) when
    // the layout cannot be loaded.
    static std::unique_ptr<MacroInspectorViewController> Create();
    // The same, its view added to `container` and centred across it, as pick-by-name windows
    // show it beside their lists.
    static std::unique_ptr<MacroInspectorViewController> CreateCentredIn(QVView* container);

    void setMacroEntry(const MMacroSerializedObject* object);
    void setMacroEntryUID(const QString& uid);

    void setupForTimeStrings();
    // Again once more than 300 seconds have passed since the last set-up.
    void resetupForTimeStrings();
    QString stringForAbsoluteTime(double absoluteTime) const;
    static QString stringForUseCount(int64_t count);

    Q_INVOKABLE void awakeFromNib();

    QVView* view() const { return mView; }
    void setView(QVView* view) { mView = view; }
    QVView* insertionSpot() const { return mInsertionSpot; }
    void setInsertionSpot(QVView* view) { mInsertionSpot = view; }
    QVImageView* displayImage() const { return mDisplayImage; }
    void setDisplayImage(QVImageView* view) { mDisplayImage = view; }
    QVTextField* displayName() const { return mDisplayName; }
    void setDisplayName(QVTextField* view) { mDisplayName = view; }
    QVTextField* displayGroup() const { return mDisplayGroup; }
    void setDisplayGroup(QVTextField* view) { mDisplayGroup = view; }
    QVTextField* displayTrigger() const { return mDisplayTrigger; }
    void setDisplayTrigger(QVTextField* view) { mDisplayTrigger = view; }
    QVTextField* displayCreated() const { return mDisplayCreated; }
    void setDisplayCreated(QVTextField* view) { mDisplayCreated = view; }
    QVTextField* displayModified() const { return mDisplayModified; }
    void setDisplayModified(QVTextField* view) { mDisplayModified = view; }
    QVTextField* displayLastUsed() const { return mDisplayLastUsed; }
    void setDisplayLastUsed(QVTextField* view) { mDisplayLastUsed = view; }
    QVTextField* displaySize() const { return mDisplaySize; }
    void setDisplaySize(QVTextField* view) { mDisplaySize = view; }
    QVTextField* displayUseCount() const { return mDisplayUseCount; }
    void setDisplayUseCount(QVTextField* view) { mDisplayUseCount = view; }
    QVTextField* displaySaved() const { return mDisplaySaved; }
    void setDisplaySaved(QVTextField* view) { mDisplaySaved = view; }

private:
    void destroyTimeStrings();
    static void Set(QVTextField* field, const QString& text);

    QPointer<QVView> mView;
    QPointer<QVView> mInsertionSpot;
    QPointer<QVImageView> mDisplayImage;
    QPointer<QVTextField> mDisplayName;
    QPointer<QVTextField> mDisplayGroup;
    QPointer<QVTextField> mDisplayTrigger;
    QPointer<QVTextField> mDisplayCreated;
    QPointer<QVTextField> mDisplayModified;
    QPointer<QVTextField> mDisplayLastUsed;
    QPointer<QVTextField> mDisplaySize;
    QPointer<QVTextField> mDisplayUseCount;
    QPointer<QVTextField> mDisplaySaved;

    QString mMacroEntry;
    // What the coalesced reload of a time-dependent smart group is keyed on.
    std::shared_ptr<int> mCoalesceTarget = std::make_shared<int>(0);
    std::unique_ptr<icu::Locale> mLocale;
    double mNow = 0;
    DateCalculations::Components mToday;
    DateCalculations::Components mYesterday;
    std::unique_ptr<icu::DateFormat> mTimeFormat;
    std::unique_ptr<icu::DateFormat> mDateFormat;
    std::unique_ptr<icu::DateFormat> mWeekdayFormat;
};
