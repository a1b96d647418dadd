#include "Prompts/QVPromptForUserInputController.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimeZone>

#include "Defines/QVVariables.h"
#include "HIFramework/EngineWindowHandling.h"
#include "HIFramework/PFUIColorWell.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVDatePicker.h"
#include "HIFramework/QVImageView.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVSecureTextField.h"
#include "HIFramework/QVSlider.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "HIFramework/QVWrappingTextField.h"
#include "HIFramework/PromptWindowPlacement.h"
#include "MFramework/QVIconRegistry.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Tokens/Calculate.h"
#include "Utility/Tokens/DecodeBarSeparated.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

using Kind = QVPromptForUserInputController::Kind;

// What the action learns of the prompt, kept past the controller.
struct QVPromptForUserInputController::Outcome
{
    QPointer<QVPromptForUserInputController> controller;
    bool closed = false;
    bool cancel = false;
    QString resultButton;
    int64_t windowNumber = 0;
};

namespace
{
const QString kWriterTag = QStringLiteral("FromEngineAction");
const QString kReturnKey = QStringLiteral("\r");
const QString kEscapeKey = QStringLiteral("\x1b");
constexpr double kSecondsPerDay = 86400;
// Rows are this far apart, top to top.
constexpr int kRowHeight = 32;

class PromptHandle final : public HPromptForUserInputController
{
public:
    explicit PromptHandle(std::shared_ptr<QVPromptForUserInputController::Outcome> outcome)
        : mOutcome(std::move(outcome))
    {
    }
    bool IsComplete() override { return mOutcome->closed; }
    void ActionDestroyed() override
    {
        if (QVPromptForUserInputController* controller = mOutcome->controller)
            controller->ActionDestroyed();
    }
    bool Cancel() override { return mOutcome->cancel; }
    QString ResultButton() override { return mOutcome->resultButton; }
    int64_t WindowNumber() override { return mOutcome->windowNumber; }

private:
    std::shared_ptr<QVPromptForUserInputController::Outcome> mOutcome;
};

QString TrimmedOrEmpty(const std::optional<QString>& text)
{
    return text ? text->trimmed() : QString();
}

// The string a dictionary holds under `key`, "" for anything else.
QString StringEntry(const QVariantMap& dictionary, const QString& key)
{
    return PlistString(dictionary.value(key)).value_or(QString());
}

QString ExpandAll(const QString& text)
{
    return TokenText::GetResult(text);
}

// The character a key stands for, ignoring the modifiers held: "\r" for Return and Enter,
// "\x1b" for Escape, a letter in lower case; empty for keys that stand for none.
QString KeyCharacter(const QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return kReturnKey;
    if (key == Qt::Key_Escape)
        return kEscapeKey;
    if (key >= 0x20 && key < 0x7f)
        return QString(QChar(char16_t(key))).toLower();
    return QString();
}

bool HoldsCommand(const QKeyEvent* event)
{
    return event->modifiers() & Qt::ControlModifier;
}

QVControl* ViewWithTag(QVView* container, qint64 tag)
{
    if (!container)
        return nullptr;
    for (QVControl* control : container->findChildren<QVControl*>())
        if (control->tag() == tag)
            return control;
    return nullptr;
}

void RemoveView(QVView* view)
{
    if (!view)
        return;
    view->removeFromSuperview();
    view->deleteLater();
}

// The kind a variable's dictionary asks for, with the default decoded: Automatic resolved.
struct FieldKind
{
    Kind kind = Kind::Automatic;
    QStringList entries;
    QString listDefault;
    QString expanded;
    // The type was given as Text or Password: the field shows the default as a whole.
    bool explicitText = false;
};

FieldKind FieldKindOf(const QVariantMap& variable)
{
    FieldKind field;
    const QString rawDefault = StringEntry(variable, QVPromptForUserInputController::kDefaultKey);
    DecodeBarSeparated decoded(rawDefault);
    decoded.removeDuplicatesExceptDash = true;
    field.entries = decoded.entries();
    field.listDefault = decoded.defaultValue();
    field.expanded = TokenText::GetResult(rawDefault);
    const QString type = StringEntry(variable, QVPromptForUserInputController::kTypeKey);
    const qsizetype index = QVPromptForUserInputController::TypeNames().indexOf(type);
    field.kind = index < 0 ? Kind::Automatic : Kind(index);
    field.explicitText = field.kind == Kind::Text || field.kind == Kind::Password;
    if (field.kind == Kind::Automatic)
    {
        const QString name = StringEntry(variable, QVPromptForUserInputController::kVariableKey);
        if (field.entries.size() <= 1)
            field.kind = QVVariables::IsPasswordVariable(name) ? Kind::Password : Kind::Text;
        else if (field.entries.size() == 2 &&
                 ((field.entries[0] == QLatin1String("0") && field.entries[1] == QLatin1String("1")) ||
                  (field.entries[0] == QLatin1String("1") && field.entries[1] == QLatin1String("0"))))
            field.kind = Kind::Checkbox;
        else
            field.kind = Kind::Menu;
    }
    return field;
}

void SetUpMenu(QVPopUpButton* popUp, const FieldKind& field, QObject* target)
{
    static const QRegularExpression valueAndTitle(QStringLiteral("(?s)(.*?)__(.+)"));
    QVMenu* menu = popUp->menu();
    menu->clear();
    int selected = -1;
    int firstItem = -1;
    for (const QString& entry : field.entries)
    {
        const int index = int(menu->actions().size());
        if (entry == QLatin1String("-"))
        {
            menu->addItem(QVMenuItem::separatorItem(menu));
            continue;
        }
        QString title = entry;
        QString value = entry;
        const QRegularExpressionMatch match = valueAndTitle.match(entry);
        if (match.hasMatch())
        {
            title = match.captured(2);
            value = match.captured(1);
        }
        QVMenuItem* item = menu->addItemWithTitle(title, QByteArrayLiteral("ignoreMenuSelection:"));
        item->setTarget(target);
        item->setRepresentedObject(value);
        if (firstItem < 0)
            firstItem = index;
        if (selected < 0 && entry == field.listDefault)
            selected = index;
    }
    if (selected < 0)
        selected = firstItem;
    // Only separators: the first of them.
    popUp->selectItemAtIndex(std::max(selected, 0));
}

void SetUpSlider(QVSlider* slider, const QString& expanded)
{
    slider->setMinValue(0);
    slider->setMaxValue(100);
    slider->setDoubleValue(50);
    int32_t count = 0;
    double a = 0, b = 0, c = 0, d = 0;
    if (!Calculate::CalculateValueUpToQuad(expanded, count, a, b, c, d) || count < 1)
    {
        QVLog("display", "Prompt With User Input cannot evaluate slider field “%@”", expanded);
        return;
    }
    double minimum = 0, maximum = 100, value = 50;
    switch (count)
    {
    case 1:
        value = a;
        break;
    case 2:
        minimum = a;
        maximum = b;
        value = (a + b) / 2;
        break;
    default:
        minimum = a;
        value = b;
        maximum = c;
        break;
    }
    slider->setMinValue(minimum);
    slider->setMaxValue(maximum);
    if (count == 4 && d != 0)
    {
        const double ticks = d > 0 ? (maximum - minimum) / d + 1 : -d;
        slider->setNumberOfTickMarks(int(std::clamp(std::trunc(ticks), 0.0, 10000.0)));
        slider->setAllowsTickMarkValuesOnly(true);
    }
    slider->setDoubleValue(value);
}

void SetUpColor(QVColorWell* well, const QString& expanded)
{
    int32_t count = 0;
    double components[4] = {0, 0, 0, 255};
    const bool evaluated = Calculate::CalculateValueUpToQuad(expanded, count, components[0], components[1],
                                                             components[2], components[3]);
    if (!evaluated || count < 3)
    {
        QVLog("display", "Prompt With User Input cannot evaluate color field “%@”", expanded);
        well->setColor(QColor::fromRgbF(67 / 255.0f, 156 / 255.0f, 250 / 255.0f, 1));
        return;
    }
    if (count == 3)
        components[3] = 255;
    float unit[4];
    for (int i = 0; i < 4; ++i)
        unit[i] = float(std::isfinite(components[i]) ? std::clamp(components[i] / 255.0, 0.0, 1.0) : 0.0);
    const QColor color = QColor::fromRgbF(unit[0], unit[1], unit[2], unit[3]);
    well->setColor(color.isValid() ? color : QColor::fromRgbF(67 / 255.0f, 156 / 255.0f, 250 / 255.0f, 1));
}

void SetUpDate(QVDatePicker* picker, Kind kind, const QString& expanded)
{
    switch (kind)
    {
    case Kind::Date:
        picker->setDatePickerElements(QVDatePicker::YearMonthDay);
        break;
    case Kind::DateAndTime:
        picker->setDatePickerElements(QVDatePicker::YearMonthDay | QVDatePicker::HourMinute);
        break;
    case Kind::Time:
        picker->setDatePickerElements(QVDatePicker::HourMinute);
        break;
    default:
        picker->setDatePickerElements(QVDatePicker::HourMinuteSecond);
        break;
    }
    double seconds = 0;
    if (!Calculate::CalculateValue(expanded, seconds) || !std::isfinite(seconds))
    {
        QVLog("display", "Prompt With User Input cannot evaluate date/time field “%@”", expanded);
        seconds = double(QDateTime::currentSecsSinceEpoch());
    }
    // Beyond what a date can hold: the picker's own limits decide.
    seconds = std::clamp(seconds, -62135596800.0, 253402300799.0);
    if (kind == Kind::Date)
        seconds = std::trunc(seconds / kSecondsPerDay) * kSecondsPerDay + kSecondsPerDay / 2;
    const bool timeOfDay = (kind == Kind::Time || kind == Kind::TimeWithSeconds) && seconds < kSecondsPerDay;
    picker->setTimeZone(timeOfDay ? QTimeZone::utc() : QTimeZone::systemTimeZone());
    picker->setDateValue(QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000), QTimeZone::utc()));
}

QString ColorText(const QColor& color)
{
    const QColor rgb = color.toRgb();
    const auto component = [](float value)
    { return Calculate::DoubleValue(std::clamp(std::round(double(value) * 255), 0.0, 255.0)); };
    return QVFormat("%@,%@,%@,%@", component(rgb.redF()), component(rgb.greenF()), component(rgb.blueF()),
                    component(rgb.alphaF()));
}
} // namespace

const QStringList& QVPromptForUserInputController::TypeNames()
{
    static const QStringList names{
        QStringLiteral("Automatic"),
        QStringLiteral("Text"),
        QStringLiteral("Password"),
        QStringLiteral("Checkbox"),
        QStringLiteral("Menu"),
        QStringLiteral("Slider"),
        QStringLiteral("Color"),
        QStringLiteral("Date"),
        QStringLiteral("DateAndTime"),
        QStringLiteral("Time"),
        QStringLiteral("TimeWithSeconds"),
    };
    return names;
}

QVPromptForUserInputController::QVPromptForUserInputController()
    : PromptWindowController(QVPreferences::kPromptForUserInput_LocationID, FrontOnClose::GiveBack),
      mOutcome(std::make_shared<Outcome>())
{
    mOutcome->controller = this;
}

QVPromptForUserInputController::~QVPromptForUserInputController() = default;

QVPromptForUserInputController* QVPromptForUserInputController::newPromptForUserInput()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    auto* controller = new QVPromptForUserInputController;
    if (!qvr::qvr_cachedNibNamed(QStringLiteral("PromptForUserInput"), controller) || !controller->window() ||
        !controller->mOkButton || !controller->mCancelButton || !controller->mTitleView ||
        !controller->mPromptView || !controller->mVariableLabel)
    {
        QVLog("always", "The Prompt for User Input window could not be built");
        delete controller;
        return nullptr;
    }
    const VariableInstanceInformation instance = VariableInstanceInformation::FromCurrent();
    QVAssertText(!instance.GetThisExecutionMacro().isNull(), "instance.GetThisExecutionMacro()");
    controller->mVariableInstance = instance;
    controller->mPlaceAsDialog =
        qvr::WindowPositionFromPref(QVPreferences::kPromptForUserInput_LocationID).height() <= 1;
    qvr::SetWindowPositionFromPref(controller->window(), QVPreferences::kPromptForUserInput_LocationID);
    qvr::MoveWindowOntoScreen(controller->window());
    return controller;
}

void QVPromptForUserInputController::awakeFromNib()
{
    QVWindow* shown = window();
    if (!shown)
        return;
    mLayoutTitle = shown->windowTitle();
    // A floating panel that stays when another program comes forward (a tool window never
    // hides with its program). Set before the native window exists, which a change of flags
    // would otherwise make again.
    shown->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    shown->setWindowModality(Qt::NonModal);
    shown->setAttribute(Qt::WA_ShowWithoutActivating, false);
    shown->installEventFilter(this);
    // The engine's icon, as a desktop dialog shows its program's.
    if (mIconView)
        mIconView->setImage(QVIconRegistryImageWithName(QVIconRegistry::kQuavrel));
}

void QVPromptForUserInputController::setTitle(const std::optional<QString>& title)
{
    // No window shows more than the first lines of a title; a million characters laid out would
    // hold the engine.
    if (mTitleView)
        mTitleView->setStringValue(qvr::ShownText(TrimmedOrEmpty(title)));
}

QString QVPromptForUserInputController::title() const
{
    return mTitleView ? mTitleView->stringValue() : QString();
}

void QVPromptForUserInputController::setPrompt(const std::optional<QString>& prompt)
{
    if (mPromptView)
        mPromptView->setStringValue(qvr::ShownText(TrimmedOrEmpty(prompt)));
}

QString QVPromptForUserInputController::prompt() const
{
    return mPromptView ? mPromptView->stringValue() : QString();
}

QVButton* QVPromptForUserInputController::SetUpButton(int index, const QVariantMap& button,
                                                      double& commonWidth)
{
    const QVariant cancelEntry = button.value(kCancelKey);
    const bool cancel = PlistBool(cancelEntry).value_or(std::trunc(PlistReal(cancelEntry).value_or(0)) != 0);
    QVButton* view = nullptr;
    if (index == 0 && !cancel)
        view = mOkButton;
    else if (index == 1 && cancel)
        view = mCancelButton;
    else
    {
        view = qobject_cast<QVButton*>(QVLayoutLoader::CopyView(mCancelButton));
        if (!view)
            return nullptr;
        view->setKeyEquivalent(QString());
        view->setKeyEquivalentModifierMask(0);
    }
    const QString title = ExpandAll(StringEntry(button, kButtonKey));
    view->setTag(cancel ? kCancelButtonTag : kGoodButtonTag);

    static const QRegularExpression letterKey(QStringLiteral(".*/[A-Za-z 0-9]$"));
    static const QRegularExpression otherKey(QStringLiteral(".*/[^-]$"));
    static const QRegularExpression returnKey(QStringLiteral(".*/$"));
    static const QRegularExpression noKey(QStringLiteral(".*/-"));
    if (letterKey.match(title).hasMatch())
    {
        view->setKeyEquivalent(title.right(1).toLower());
        view->setKeyEquivalentModifierMask(0);
        view->setTitle(title.chopped(2));
        mLetterKeyButtons.push_back(view);
    }
    else if (otherKey.match(title).hasMatch())
    {
        view->setTitle(title.chopped(2));
        if (view != mCancelButton && mCancelButton && mCancelButton->keyEquivalent() == kEscapeKey)
            mCancelButton->setKeyEquivalent(QString());
        view->setKeyEquivalent(kEscapeKey);
        view->setKeyEquivalentModifierMask(0);
    }
    else if (returnKey.match(title).hasMatch())
    {
        view->setTitle(title.chopped(1));
        if (view != mOkButton && mOkButton && mOkButton->keyEquivalent() == kReturnKey)
            mOkButton->setKeyEquivalent(QString());
        view->setKeyEquivalent(kReturnKey);
        view->setKeyEquivalentModifierMask(0);
    }
    else if (noKey.match(title).hasMatch())
    {
        view->setTitle(title.chopped(2));
        view->setKeyEquivalent(QString());
        view->setKeyEquivalentModifierMask(0);
    }
    else
        view->setTitle(title);
    commonWidth = std::max(commonWidth, double(view->fittingSize().width()));
    return view;
}

void QVPromptForUserInputController::LayOutButtons(double commonWidth, double layoutRight, double gap)
{
    double left = std::trunc(layoutRight - commonWidth);
    for (const QPointer<QVButton>& button : mMadeButtons)
    {
        if (!button)
            continue;
        const QRectF frame = button->frame();
        button->setFrame(QRectF(left, frame.y(), commonWidth, frame.height()));
        left = left - gap - commonWidth;
    }
}

QVPromptForUserInputController::Row
QVPromptForUserInputController::SetUpRow(int index, const QVariantMap& variable, int offset, int& labelExtra,
                                         int& controlExtra, bool& firstField)
{
    Row row;
    const QString name = StringEntry(variable, kVariableKey);
    const QString display = QVVariables::CleanVariableNameForDisplay(name);
    auto* label = qobject_cast<QVWrappingTextField*>(QVLayoutLoader::CopyView(mVariableLabel));
    if (label)
    {
        label->setStringValue(QVFormat("%@:", display));
        QRectF frame = mVariableLabel->frame().translated(0, -offset);
        label->setFrame(frame);
        if (mIconView)
        {
            const QRectF icon = mIconView->frame();
            const QRectF extended(icon.left(), frame.y(), frame.right() - icon.left(), frame.height());
            if (!extended.intersects(icon.adjusted(-3, -3, 3, 3)))
                label->setFrame(extended);
        }
        row.label = label;
    }

    const FieldKind field = FieldKindOf(variable);
    QVView* controlTemplate = nullptr;
    switch (field.kind)
    {
    case Kind::Automatic:
    case Kind::Text:
        controlTemplate = mVariableTextValue;
        break;
    case Kind::Password:
        controlTemplate = mVariableSecureTextValue;
        break;
    case Kind::Checkbox:
        controlTemplate = mVariableCheckboxValue;
        break;
    case Kind::Menu:
        controlTemplate = mVariableMenuValue;
        break;
    case Kind::Slider:
        controlTemplate = mSliderValue;
        break;
    case Kind::Color:
        controlTemplate = mColorValue;
        break;
    case Kind::Date:
    case Kind::DateAndTime:
    case Kind::Time:
    case Kind::TimeWithSeconds:
        controlTemplate = mDateValue;
        break;
    }
    auto* control = qobject_cast<QVControl*>(QVLayoutLoader::CopyView(controlTemplate));
    if (!control)
        return row;
    control->setFrame(controlTemplate->frame().translated(0, -offset));
    control->setTag(kFirstVariableTag + index);
    row.control = control;

    // Explicit Text and Password show the default as a whole, bars and all.
    const QString textValue = field.explicitText ? field.expanded : field.listDefault;
    bool takesTyping = false;
    switch (field.kind)
    {
    case Kind::Automatic:
    case Kind::Text:
    case Kind::Password:
        if (auto* text = qobject_cast<QVTextField*>(control))
            text->setStringValue(textValue);
        takesTyping = true;
        break;
    case Kind::Checkbox:
        if (auto* box = qobject_cast<QVButton*>(control))
        {
            box->setTitle(display);
            box->setState(field.listDefault == QLatin1String("1") ? 1 : 0);
        }
        RemoveView(row.label);
        row.label = nullptr;
        break;
    case Kind::Menu:
        if (auto* popUp = qobject_cast<QVPopUpButton*>(control))
            SetUpMenu(popUp, field, this);
        break;
    case Kind::Slider:
        if (auto* slider = qobject_cast<QVSlider*>(control))
            SetUpSlider(slider, field.expanded);
        break;
    case Kind::Color:
        if (auto* well = qobject_cast<QVColorWell*>(control))
            SetUpColor(well, field.expanded);
        break;
    case Kind::Date:
    case Kind::DateAndTime:
    case Kind::Time:
    case Kind::TimeWithSeconds:
        if (auto* picker = qobject_cast<QVDatePicker*>(control))
            SetUpDate(picker, field.kind, field.expanded);
        takesTyping = true;
        break;
    }
    if (takesTyping && !firstField)
    {
        firstField = true;
        window()->makeFirstResponder(control);
        // As a field that takes the keyboard does: its text selected, so typing replaces it.
        if (auto* text = qobject_cast<QVTextField*>(control))
            text->lineEdit()->selectAll();
    }

    if (field.kind != Kind::Checkbox && row.label)
    {
        const int natural = int(std::ceil(qobject_cast<QVControl*>(row.label.data())->fittingSize().width()));
        const int needed = natural - int(std::trunc(row.label->frame().width()));
        if (needed > labelExtra)
        {
            controlExtra = std::max(0, controlExtra - needed);
            labelExtra = needed;
        }
    }
    return row;
}

void QVPromptForUserInputController::resizeForPrompt(bool collapse)
{
    QVWindow* shown = window();
    if (!mPromptView || !shown)
        return;
    const QRectF frame = mPromptView->frame();
    if (collapse && mPromptView->stringValue().isEmpty())
    {
        const double height = frame.height();
        RemoveView(mPromptView);
        mPromptView = nullptr;
        qvr::qvr_resizeWindowHeightBy(shown, -float(height + 8), kMinimumHeight);
        return;
    }
    const double needed = std::trunc(mPromptView->HeightForWidth(mPromptView->stringValue(), frame.width()));
    mPromptView->setFrame(QRectF(frame.x(), frame.bottom() - needed, frame.width(), needed));
    qvr::qvr_resizeWindowHeightBy(shown, float(needed - frame.height()), kMinimumHeight);
}

void QVPromptForUserInputController::resizeForTitle()
{
    QVWindow* shown = window();
    if (!mTitleView || !shown || !mTitleView->stringValue().isEmpty())
        return;
    const QRectF title = mTitleView->frame();
    if (mPromptView)
    {
        // The frames are bottom-up: the top edge is the larger y.
        const QRectF prompt = mPromptView->frame();
        mPromptView->setFrame(
            QRectF(prompt.x(), title.bottom() - prompt.height(), prompt.width(), prompt.height()));
    }
    RemoveView(mTitleView);
    mTitleView = nullptr;
    qvr::qvr_resizeWindowHeightBy(shown, -float(title.height() + 8), kMinimumHeight);
}

void QVPromptForUserInputController::Show()
{
    QVWindow* shown = window();
    if (!shown || mShown)
        return;
    mResultButton.clear();
    shown->setWindowTitle(QVFormat(mLayoutTitle, QStringLiteral("Quavrel")));
    // No buttons: one OK.
    if (mButtons.isEmpty())
        mButtons = {QVariantMap{{kButtonKey, QStringLiteral("OK")}}};
    mButtonContainer = mOkButton->superview();
    // The buttons, measured from the layout before any of them moves.
    const double layoutRight = std::trunc(mOkButton->frame().right());
    const double gap = std::trunc(mOkButton->frame().left() - mCancelButton->frame().right());
    double commonWidth = mOkButton->frame().width();
    for (int i = 0; i < mButtons.size(); ++i)
        if (QVButton* button =
                SetUpButton(i, PlistDictionary(mButtons[i]).value_or(QVariantMap()), commonWidth))
            mMadeButtons.push_back(button);
    LayOutButtons(commonWidth, layoutRight, gap);
    const auto used = [this](QVButton* button)
    { return std::find(mMadeButtons.begin(), mMadeButtons.end(), button) != mMadeButtons.end(); };
    QPointer<QVButton> okTemplate = mOkButton;
    QPointer<QVButton> cancelTemplate = mCancelButton;
    if (!used(okTemplate))
        RemoveView(okTemplate);
    if (!used(cancelTemplate))
        RemoveView(cancelTemplate);
    // Buttons that reach further left than the title widen the window; the rows share the room.
    int labelExtra = 0;
    int controlExtra = 0;
    if (!mMadeButtons.empty() && mMadeButtons.back())
    {
        const double leftmost = mMadeButtons.back()->frame().left();
        const double titleLeft = (mTitleView ? mTitleView->frame().left() : 0) - 5;
        if (leftmost < titleLeft)
        {
            const int grow = int(std::trunc(titleLeft - leftmost));
            labelExtra = grow / 3;
            controlExtra = grow - grow / 3;
        }
    }
    resizeForPrompt(false);
    // One row per variable, each 32 points below the last.
    std::vector<Row> rows;
    int offset = int(std::trunc((mPromptView ? mPromptView->frame().height() : 0) - 15));
    bool firstField = false;
    for (int i = 0; i < mVariables.size(); ++i)
    {
        rows.push_back(SetUpRow(i, PlistDictionary(mVariables[i]).value_or(QVariantMap()), offset, labelExtra,
                                controlExtra, firstField));
        offset += kRowHeight;
    }
    qvr::qvr_resizeWindowHeightBy(shown, float(kRowHeight * mVariables.size()));
    // The templates have been copied and go.
    for (QVView* view : std::initializer_list<QVView*>{
             mVariableLabel, mVariableTextValue, mVariableSecureTextValue, mVariableMenuValue,
             mVariableCheckboxValue, mSliderValue, mDateValue, mColorValue})
        RemoveView(view);
    mVariableLabel = nullptr;
    mVariableTextValue = nullptr;
    mVariableSecureTextValue = nullptr;
    mVariableMenuValue = nullptr;
    mVariableCheckboxValue = nullptr;
    mSliderValue = nullptr;
    mDateValue = nullptr;
    mColorValue = nullptr;
    if (labelExtra > 0 || controlExtra > 0)
    {
        const QRectF frame = shown->frame();
        shown->setFrame(
            QRectF(frame.x(), frame.y(), frame.width() + labelExtra + controlExtra, frame.height()));
        shown->update();
        for (const Row& row : rows)
        {
            if (row.label)
            {
                const QRectF label = row.label->frame();
                row.label->setFrame(label.adjusted(0, 0, labelExtra, 0));
            }
            if (row.control)
            {
                const QRectF control = row.control->frame();
                row.control->setFrame(QRectF(control.x() + labelExtra, control.y(),
                                             control.width() + controlExtra, control.height()));
            }
        }
    }
    // Later height changes keep the rows where they are above the buttons.
    for (const Row& row : rows)
        for (QVView* view : {row.label.data(), row.control.data()})
            if (view)
                view->setAutoresizingMask(QVView::MaxYMargin);
    resizeForPrompt(true);
    resizeForTitle();
    if (mPlaceAsDialog)
        qvr::PlaceWindowAsDialog(shown);
    // A floating panel since it woke; a pending Set Next Engine Window placement applies.
    if (mNextEngineWindow.isValid())
    {
        PromptWindowPlacement placement(shown, false);
        ASetNextEngineWindow::ExecuteActionOnWindow(placement, mNextEngineWindow);
    }
    // The first field took the keyboard as the rows were made; Tab goes through the rows from
    // the top down.
    shown->recalculateKeyViewLoop();
    qvr::MoveWindowOntoScreen(shown);
    mShown = true;
    qApp->installEventFilter(this);
    EngineWindowHandling::ActivateAndMakeKey(shown);
    mOutcome->windowNumber = int64_t(shown->winId());
    // Letter keys answer with Ctrl, and alone too when no field takes typing.
    for (const QPointer<QVButton>& button : mLetterKeyButtons)
    {
        if (!button)
            continue;
        button->setKeyEquivalentModifierMask(QVButton::kCommandKeyMask);
        if (!firstField)
            mAdjustModifierButtons.push_back(button);
    }
    // Kept alive while it shows.
    qvr::addWindowController(this);
}

QVControl* QVPromptForUserInputController::controlForVariable(int index) const
{
    return ViewWithTag(mButtonContainer, kFirstVariableTag + index);
}

void QVPromptForUserInputController::doColorWell(QObject*) {}

void QVPromptForUserInputController::ignoreMenuSelection(QObject*) {}

void QVPromptForUserInputController::buttonPressed(QObject* sender)
{
    auto* button = qobject_cast<QVButton*>(sender);
    if (!button || mClosed)
        return;
    if (button->tag() == kGoodButtonTag)
    {
        mGood = true;
        writeVariables();
    }
    else
        mCancel = true;
    mResultButton = button->title();
    mOutcome->cancel = mCancel;
    mOutcome->resultButton = mResultButton;
    Kill();
}

void QVPromptForUserInputController::writeVariables()
{
    for (int i = 0; i < mVariables.size(); ++i)
    {
        const QString name =
            StringEntry(PlistDictionary(mVariables[i]).value_or(QVariantMap()), kVariableKey);
        QVControl* control = controlForVariable(i);
        if (!control)
            continue;
        QString value;
        if (auto* text = qobject_cast<QVTextField*>(control))
            value = text->stringValue();
        else if (auto* popUp = qobject_cast<QVPopUpButton*>(control))
            value = popUp->selectedItem() ? popUp->selectedItem()->representedObject().toString() : QString();
        else if (auto* picker = qobject_cast<QVDatePicker*>(control))
            value =
                QString::number(qint64(std::trunc(double(picker->dateValue().toMSecsSinceEpoch()) / 1000)));
        else if (auto* well = qobject_cast<QVColorWell*>(control))
            value = ColorText(well->color());
        else if (auto* slider = qobject_cast<QVSlider*>(control))
            value = Calculate::DoubleValue(slider->doubleValue());
        else
        {
            QVAssertText(qobject_cast<QVButton*>(control), "[v isKindOfClass:[NSButton class]]");
            value = QString::number(control->intValue());
        }
        QVVariables::Set(mVariableInstance, name, value, kWriterTag);
    }
}

void QVPromptForUserInputController::ClickLater(QVButton* button)
{
    // After the key event has been handled, on the next turn of the main loop.
    QPointer<QVButton> later(button);
    QMetaObject::invokeMethod(
        this,
        [later]
        {
            if (later)
                later->performClick(nullptr);
        },
        Qt::QueuedConnection);
}

bool QVPromptForUserInputController::PerformKeyEquivalent(QKeyEvent* event)
{
    const QString key = KeyCharacter(event);
    if (key.isEmpty() || (event->modifiers() & (Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const int held = HoldsCommand(event) ? QVButton::kCommandKeyMask : 0;
    for (const QPointer<QVButton>& button : mMadeButtons)
    {
        if (!button || button->isHidden() || !button->isEnabled() || button->keyEquivalent().isEmpty())
            continue;
        if (button->keyEquivalent().compare(key, Qt::CaseInsensitive) == 0 &&
            button->keyEquivalentModifierMask() == held)
        {
            ClickLater(button);
            return true;
        }
    }
    return false;
}

void QVPromptForUserInputController::keyDown(const QVKeyEvent& event)
{
    if (!mAdjustModifierButtons.empty() && !(event.modifierFlags() & kCocoaCommand))
    {
        const QString key = event.charactersIgnoringModifiers().toLower();
        for (const QPointer<QVButton>& button : mAdjustModifierButtons)
            if (button && !key.isEmpty() && !button->keyEquivalent().isEmpty() &&
                button->keyEquivalent().compare(key, Qt::CaseInsensitive) == 0)
            {
                ClickLater(button);
                return;
            }
    }
    QVWindowController::keyDown(event);
}

bool QVPromptForUserInputController::eventFilter(QObject* watched, QEvent* event)
{
    QVWindow* shown = window();
    if (shown && watched == shown && event->type() == QEvent::Close && !mClosed)
    {
        WindowWillClose();
        return false;
    }
    if (shown && !mClosed && event->type() == QEvent::KeyPress)
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == shown)
        {
            auto* key = static_cast<QKeyEvent*>(event);
            // Key equivalents come before the control with the keyboard.
            if (PerformKeyEquivalent(key))
            {
                event->accept();
                return true;
            }
        }
    }
    return QVWindowController::eventFilter(watched, event);
}

void QVPromptForUserInputController::WindowWillClose()
{
    mClosed = true;
    mOutcome->closed = true;
    mOutcome->cancel = mCancel;
    mOutcome->resultButton = mResultButton;
    qApp->removeEventFilter(this);
    if (mColorValue)
        mColorValue->deactivate();
    for (PFUIColorWell* well : window() ? window()->findChildren<PFUIColorWell*>() : QList<PFUIColorWell*>())
        well->deactivate();
    EndWindow();
}

std::unique_ptr<HPromptForUserInputController> QVPromptForUserInputController::NewHandle()
{
    return std::make_unique<PromptHandle>(mOutcome);
}
