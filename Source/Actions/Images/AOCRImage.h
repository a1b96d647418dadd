// OCR Image: reads the text in a picture (kept in the action, an icon, a clipboard, a file or a
// part of the screen) and disposes of it like any text result: a window, typing, pasting, a
// variable, a clipboard or a file. The reading itself is AOCRImageExecutionInfo's.
#pragma once

#include <memory>

#include <QString>
#include <QVariantMap>

#include "Actions/Executor/DisplayResults.h"
#include "Actions/Framework/HActionOf.h"
#include "Actions/Sources/AOCRImageExecutionInfo.h"
#include "Actions/Sources/ActionImageSource.h"
#include "XCAF/XPlistFields.h"

class AOCRImage : public HActionOf<AOCRImage, HActionType::OCRImage>, public OCRResultsReceiver
{
public:
    AOCRImage();

    QString InternalGetActionDescriptionString() const override;
    QString GetNewActionTitle() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    float DoAction() override;
    float DoAction(std::unique_ptr<HBaseExecutionInfo>& info) override;
    bool IsActionCompleted(std::unique_ptr<HBaseExecutionInfo>& info) override;

    // The text disposed of by the action's settings; the typing or pasting still to run.
    std::unique_ptr<InsertText> DisplayResults(const QString& text) override;

    static QString DefaultLanguage() { return AOCRImageExecutionInfo::DefaultLanguage(); }
    static bool IsAppleVision(const QString& language) { return AOCRImageExecutionInfo::IsAppleVision(language); }
    bool IsAppleVision() const { return IsAppleVision(mLanguage); }
    void UpdateToDefaultValues(bool forNewAction) override;

    const ActionImageSource& GetImageSource() const { return mImageSource; }
    void SetImageSource(const ActionImageSource& source) { mImageSource = source; }
    const QString& GetLanguage() const { return mLanguage; }
    void SetLanguage(const QString& language);
    DisplayResultsKind GetDisplayKind() const { return mDisplay.GetKind(); }
    void SetDisplayKind(DisplayResultsKind kind) { mDisplay.SetKind(kind); }
    QString GetVariable() const { return mDisplay.GetVariable(); }
    void SetVariable(const QString& name);
    const QString& GetSaveToPath() const { return mDisplay.GetSaveToPath(); }
    void SetSaveToPath(const QString& path);
    const ::DisplayResults::Data& GetDisplayData() const { return mDisplay; }
    void SetDisplayData(const ::DisplayResults::Data& data) { mDisplay = data; }

private:
    friend HActionOf;
    static const PlistFields<AOCRImage>& Fields();
    void CopyOtherMembers(const AOCRImage& from);
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);

    ActionImageSource mImageSource;
    QString mLanguage;
    ::DisplayResults::Data mDisplay{kDisplayResultsVariable};
};
