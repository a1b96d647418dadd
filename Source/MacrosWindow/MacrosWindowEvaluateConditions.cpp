// Switching the editor's live evaluation of conditions from a Macros window. Live results make
// the engine evaluate every shown condition as the user edits, which a user importing unknown
// macros may not want, so the switch asks first unless the user said not to.
#include <QAbstractButton>
#include <QCheckBox>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "Defines/QVPreferences.h"
#include "HIFramework/QVEvent.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// The button of the sheet that each action stands for, found by its object name.
const char* const kEvaluateSheetTurnOnButton = "toggleOnEvaluateConditionResults";
const char* const kEvaluateSheetTurnOffButton = "toggleOffEvaluateConditionResults";
const char* const kEvaluateSheetCancelButton = "cancelEvaluateConditionResults";

bool EvaluateSheetOptionAlone(uint64_t modifierFlags)
{
    return (modifierFlags & (kCocoaShift | kCocoaControl | kCocoaOption | kCocoaCommand)) == kCocoaOption;
}
} // namespace

void MacrosWindowController::toggleEvaluateConditionResultsWithSheet()
{
    toggleEvaluateConditionResultsWithSheet(QVEvent::CurrentModifierFlags());
}

void MacrosWindowController::toggleEvaluateConditionResultsWithSheet(uint64_t modifierFlags)
{
    const bool evaluating = QVPreferences::Get(QVPreferences::kEvaluateConditionResultsID);
    const bool dontAsk = QVPreferences::Get(QVPreferences::kToggleEvaluationConditionDontAskID);
    if (dontAsk != EvaluateSheetOptionAlone(modifierFlags))
    {
        QVPreferences::SetBoolean(QVPreferences::kEvaluateConditionResultsID, !evaluating);
        return;
    }
    QVWindow* parent = window();
    if (i_toggleEvaluateConditionResultsSheet)
        return; // already asking in this window
    auto* sheet = new QMessageBox(QMessageBox::Question, QString(),
                                  qvr::localized(evaluating ? QStringLiteral("TurnOffEvaluateConditionResultsTitle")
                                                            : QStringLiteral("TurnOnEvaluateConditionResultsTitle")),
                                  QMessageBox::NoButton, parent);
    sheet->setObjectName(evaluating ? QStringLiteral("TurnOffEvaluateConditionResults")
                                    : QStringLiteral("TurnOnEvaluateConditionResults"));
    sheet->setInformativeText(qvr::localized(QStringLiteral("EvaluateConditionResultsMessage")));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // The choice the sheet is about comes first and is the default; the other keeps the setting.
    QPushButton* turnOff = nullptr;
    QPushButton* turnOn = nullptr;
    if (evaluating)
    {
        turnOff = sheet->addButton(qvr::localized(QStringLiteral("EvaluateConditionResultsTurnOff")),
                                   QMessageBox::AcceptRole);
        turnOn = sheet->addButton(qvr::localized(QStringLiteral("EvaluateConditionResultsKeepOn")),
                                  QMessageBox::RejectRole);
    }
    else
    {
        turnOn = sheet->addButton(qvr::localized(QStringLiteral("EvaluateConditionResultsTurnOn")),
                                  QMessageBox::AcceptRole);
        turnOff = sheet->addButton(qvr::localized(QStringLiteral("EvaluateConditionResultsKeepOff")),
                                   QMessageBox::RejectRole);
    }
    QPushButton* cancel = sheet->addButton(qvr::localized(QStringLiteral("qvCancelButton")), QMessageBox::RejectRole);
    turnOn->setObjectName(QString::fromLatin1(kEvaluateSheetTurnOnButton));
    turnOff->setObjectName(QString::fromLatin1(kEvaluateSheetTurnOffButton));
    cancel->setObjectName(QString::fromLatin1(kEvaluateSheetCancelButton));
    sheet->setDefaultButton(evaluating ? turnOff : turnOn);
    sheet->setEscapeButton(cancel);
    auto* dontAskButton = new QCheckBox(qvr::localized(QStringLiteral("EvaluateConditionResultsDontAsk")));
    dontAskButton->setChecked(dontAsk);
    sheet->setCheckBox(dontAskButton);
    i_toggleEvaluateConditionResultsSheet = sheet;
    i_toggleEvaluateConditionDontAskButton = dontAskButton;

    QPointer<MacrosWindowController> controller(this);
    QPointer<QMessageBox> box(sheet);
    qvr::qvr_safeBeginSheetModalForWindow(sheet, parent, [controller, box](int) {
        if (!controller)
            return;
        // Whichever way the sheet ended, the check box is the user's answer for next time.
        if (controller->i_toggleEvaluateConditionDontAskButton)
            QVPreferences::SetBoolean(QVPreferences::kToggleEvaluationConditionDontAskID,
                                      controller->i_toggleEvaluateConditionDontAskButton->isChecked());
        controller->i_toggleEvaluateConditionDontAskButton = nullptr;
        // A sheet that could not be shown (another one is up) is not kept.
        if (box && !box->isVisible())
            box->deleteLater();
        QAbstractButton* clicked = box ? box->clickedButton() : nullptr;
        // The box closes itself on a click; the button's action still stores the choice.
        const bool open = controller->i_toggleEvaluateConditionResultsSheet != nullptr;
        controller->i_toggleEvaluateConditionResultsSheet = nullptr;
        if (!clicked || !open)
            return;
        const QString name = clicked->objectName();
        if (name == QLatin1String(kEvaluateSheetTurnOnButton))
            controller->toggleOnEvaluateConditionResults(clicked);
        else if (name == QLatin1String(kEvaluateSheetTurnOffButton))
            controller->toggleOffEvaluateConditionResults(clicked);
        else if (name == QLatin1String(kEvaluateSheetCancelButton))
            controller->cancelEvaluateConditionResults(clicked);
    });
}

void MacrosWindowController::toggleOnEvaluateConditionResults(QObject* sender)
{
    EndEvaluateConditionResultsSheet(sender, true);
}

void MacrosWindowController::toggleOffEvaluateConditionResults(QObject* sender)
{
    EndEvaluateConditionResultsSheet(sender, false);
}

void MacrosWindowController::cancelEvaluateConditionResults(QObject* sender)
{
    EndEvaluateConditionResultsSheet(sender, std::nullopt);
}

void MacrosWindowController::EndEvaluateConditionResultsSheet(QObject* sender, std::optional<bool> evaluate)
{
    if (!qobject_cast<QAbstractButton*>(sender))
    {
        QVAssertFailed("[sender isKindOfClass:[NSButton class]]");
        return;
    }
    if (evaluate)
        QVPreferences::SetBoolean(QVPreferences::kEvaluateConditionResultsID, *evaluate);
    if (QMessageBox* sheet = i_toggleEvaluateConditionResultsSheet)
        qvr::qvr_safeEndSheet(window(), sheet, evaluate ? (*evaluate ? 1 : 0) : qvr::kModalResponseStop);
}
