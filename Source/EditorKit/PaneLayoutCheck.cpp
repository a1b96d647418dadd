#include "EditorKit/PaneLayoutCheck.h"

#include <climits>
#include <cmath>
#include <optional>
#include <vector>

#include <QMetaObject>

#include "HIFramework/QVButton.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVSlider.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVView.h"

namespace PaneLayoutCheck
{
namespace
{
constexpr double kTolerance = 0.0011920928955078125;
constexpr int kUndefined = INT_MIN;
constexpr int kNeverFirst = INT_MIN + 1;

enum class Kind
{
    TextView,
    EditableField,
    Label,
    InlinePopUp,
    PullDown,
    PullDownSide,
    BorderedPopUp,
    Square,
    RoundedRect,
    CheckBox,
    Disclosure,
    HotKeyView,
    Help,
    ViewList,
    ScrollContainer,
    Stepper,
    ColourWell,
    FileReferenceButton,
    ImageView,
    ImageWell,
    TickedSlider,
    CircularSlider,
    UntickedSlider,
    ThemeActivationView,
    Other,
};

struct Measures
{
    const char* suffix;
    bool visibleControl;
    int top, bottom, singleHeight, singleOffset, left;
    std::optional<int> secondTop, secondBottom;
    const char* leftMessage; // the CheckLefts error
};

// In Kind order.
const Measures kMeasures[] = {
    {"", true, 0, 15, 22, 5, 20, {}, {}, "CheckLefts failed not 20 for text view"},
    {" editable", true, 31, 15, 22, 3, 20, {}, {}, "CheckLefts failed not 20 for text field"},
    {" label", true, 34, 14, 17, 0, 17, {}, {}, "CheckLefts failed not 19 (17) for label"},
    {" inline", true, 35, 13, 17, -1, 15, {}, {}, "CheckLefts failed not 15 for popup"},
    {" pull down", true, 35, 13, 17, -1, kNeverFirst, {}, {}, "CheckLefts failed for pull down"},
    {" pull down side", true, 33, 15, 17, 1, kNeverFirst, {}, {}, "CheckLefts failed for pull down side"},
    {" bordered", true, 31, 12, 26, 3, kNeverFirst, 33, 15, "CheckLefts failed not 99 for bordered popup"},
    {" square", true, 31, 15, 24, 3, kNeverFirst, {}, {}, "CheckLefts failed for square"},
    {" rounded rect", true, 34, 15, 19, 0, kNeverFirst, {}, {}, "CheckLefts failed for rounded rect"},
    {" checkbox", true, 34, 13, 18, 0, 18, 36, 15, "CheckLefts failed not 20 (18) for checkbox"},
    {" disclosure", true, 38, 99, 13, -4, kNeverFirst, 34, {}, "CheckLefts failed for disclosure"},
    {"", true, 31, 15, 24, 3, kNeverFirst, {}, {}, "CheckLefts failed for hot key view"},
    {" help", true, 0, 12, 25, 3, kNeverFirst, {}, {}, "CheckLefts failed for help"},
    {"", false, 0, 9, 5, 0, 20, {}, {}, "CheckLefts failed not 20 for ViewList"},
    {"", true, 31, 15, 22, 5, 20, {}, {}, "CheckLefts failed not 20 for ScrollContainerWithFocusRing"},
    {"", true, 28, 12, 27, 6, kUndefined, 30, 15, nullptr},
    {"", true, 31, 15, 23, 3, kUndefined, {}, {}, nullptr},
    {"", true, 28, 8, 32, 6, kUndefined, 32, 15, nullptr},
    {"", true, 28, 15, 32, 6, 17, {}, {}, "CheckLefts failed not 17 for NSImageView"},
    {"", true, 34, 99, 48, 99, kNeverFirst, 37, {}, "CheckLefts failed for image well"},
    {" ticked", true, 35, 15, 25, -1, kUndefined, 37, 16, nullptr},
    {" circular", true, 27, 99, 30, 7, kUndefined, 30, {}, nullptr},
    {" unticked", true, 33, 99, 21, 1, kUndefined, 35, {}, nullptr},
    {"", true, 35, kUndefined, kUndefined, kUndefined, 20, {}, {}, "CheckLefts failed not 20 for ThemeEditorActivationView"},
    {"", true, kUndefined, kUndefined, kUndefined, kUndefined, kUndefined, {}, {}, nullptr},
};

bool Inherits(const QObject* object, const char* className)
{
    for (const QMetaObject* meta = object->metaObject(); meta; meta = meta->superClass())
        if (qstrcmp(meta->className(), className) == 0)
            return true;
    return false;
}

Kind KindOf(const QVView* view)
{
    if (Inherits(view, "QVTextView"))
        return Kind::TextView;
    if (const auto* field = qobject_cast<const QVTextField*>(view))
        return field->isEditable() ? Kind::EditableField : Kind::Label;
    if (const auto* popUp = qobject_cast<const QVPopUpButton*>(view))
    {
        if (!Inherits(view, "InlinePopUpButton"))
            return Kind::BorderedPopUp;
        if (!popUp->pullsDown())
            return Kind::InlinePopUp;
        const QStringList titles = popUp->itemTitles();
        return !titles.isEmpty() && !titles.first().isEmpty() ? Kind::PullDown : Kind::PullDownSide;
    }
    if (Inherits(view, "HotKeyView"))
        return Kind::HotKeyView;
    if (Inherits(view, "FileReferenceButton"))
        return Kind::FileReferenceButton;
    if (Inherits(view, "ThemeEditorActivationView"))
        return Kind::ThemeActivationView;
    if (const auto* button = qobject_cast<const QVButton*>(view))
        return button->buttonType() == QVButton::Switch ? Kind::CheckBox : Kind::RoundedRect;
    if (Inherits(view, "ViewList"))
        return Kind::ViewList;
    if (Inherits(view, "ScrollContainerWithFocusRing"))
        return Kind::ScrollContainer;
    if (Inherits(view, "QVStepper"))
        return Kind::Stepper;
    if (Inherits(view, "QVColorWell"))
        return Kind::ColourWell;
    if (Inherits(view, "IconChooserImageView"))
        return Kind::ImageWell;
    if (Inherits(view, "QVImageView"))
        return Kind::ImageView;
    if (const auto* slider = qobject_cast<const QVSlider*>(view))
        return slider->numberOfTickMarks() > 0 ? Kind::TickedSlider : Kind::UntickedSlider;
    return Kind::Other;
}

const Measures& MeasuresOf(Kind kind)
{
    return kMeasures[int(kind)];
}

QString TitleOf(const QVView* view)
{
    if (Inherits(view, "QVImageView"))
        return {};
    if (const auto* popUp = qobject_cast<const QVPopUpButton*>(view))
        return popUp->titleOfSelectedItem();
    if (const auto* button = qobject_cast<const QVButton*>(view))
        return button->title();
    if (const auto* field = qobject_cast<const QVTextField*>(view))
        return field->stringValue().isEmpty() ? field->placeholderString() : field->stringValue();
    return {};
}

QString Number(double value)
{
    return QString::number(value, 'g', 10);
}

struct Listed
{
    QVView* view;
    Kind kind;
    QRectF frame;
};

// Rounded half away from zero, as the measures are.
int Round(double value)
{
    return int(std::lround(value));
}

class Checker
{
public:
    Checker(QVView* detail, const std::function<void(const Departure&)>& report) : mDetail(detail), mReport(report) {}

    void Run()
    {
        mHeight = mDetail->height();
        mWidth = mDetail->width();
        Structure(mDetail);
        List(mDetail);
        if (!Inherits(mDetail, "FlippedView"))
            Error(mDetail, mDetail->rect(), QStringLiteral("not flipped view"));
        CheckTops();
        CheckLefts();
        CheckHeights();
        FindDisplayView();
        CheckBottoms();
        CheckSingleLines();
    }

private:
    QRectF FrameOf(const QVView* view) const
    {
        return QRectF(view->mapTo(mDetail, QPoint(0, 0)), view->size());
    }

    void Error(const QVView* view, const QRectF& frame, const QString& message) { mReport({view, message, frame}); }
    void Error(const Listed& listed, const QString& message) { Error(listed.view, listed.frame, message); }

    // A measure the kind does not define is itself a departure.
    int Measure(const Listed& listed, int value, const char* unknown, int fallback)
    {
        if (value != kUndefined)
            return value;
        Error(listed, QString::fromLatin1(unknown));
        return fallback;
    }

    // A text view with a focus ring: the container holds one scroll view of its own size, whose
    // document is the text view alone.
    void ScrollContainer(QVView* container)
    {
        const QList<QVView*> inside = container->findChildren<QVView*>(Qt::FindDirectChildrenOnly);
        auto* scroll = inside.size() == 1 ? qobject_cast<QVScrollView*>(inside.front()) : nullptr;
        if (!scroll)
        {
            Error(container, FrameOf(container),
                  QStringLiteral("ScrollContainerWithFocusRing does not contain a single NSScrollView"));
            return;
        }
        const QSizeF outer = container->frame().size();
        const QSizeF scrolled = scroll->frame().size();
        if (std::abs(outer.width() - scrolled.width()) > kTolerance ||
            std::abs(outer.height() - scrolled.height()) > kTolerance)
            Error(
                container, FrameOf(container),
                QString::asprintf("ScrollContainerWithFocusRing frame != NSScrollView frame (%f,%f != %f,%f)",
                                  outer.width(), outer.height(), scrolled.width(), scrolled.height()));
        if (!scroll->documentView() || !Inherits(scroll->documentView(), "ActionOnChangeTextView"))
            Error(container, FrameOf(container),
                  QStringLiteral("ScrollContainerWithFocusRing NSClipView does not contain a single "
                                 "ActionOnChangeTextView"));
    }

    void Structure(QVView* parent)
    {
        for (QVView* view : parent->findChildren<QVView*>())
        {
            if (Inherits(view, "ScrollContainerWithFocusRing"))
                ScrollContainer(view);
            auto* popUp = qobject_cast<QVPopUpButton*>(view);
            if (!popUp)
                continue;
            if (!Inherits(view, "InlinePopUpButton"))
                Error(view, FrameOf(view), QStringLiteral("PopUpButton is not InlinePopUpButton"));
            else if (popUp->image())
                // The chevron is drawn by the button; an image of its own would take the title's place.
                Error(view, FrameOf(view), QStringLiteral("InlinePopUpButton has image"));
            int on = 0;
            if (popUp->menu())
                for (const QVMenuItem* item : popUp->menu()->items())
                    on += item->state() != 0;
            if (on >= 2)
                Error(view, FrameOf(view), QStringLiteral("PopUpButton %1 menu items selected").arg(on));
        }
    }

    void List(QVView* parent)
    {
        for (QVView* view : parent->findChildren<QVView*>(Qt::FindDirectChildrenOnly))
        {
            const char* name = view->metaObject()->className();
            if (qstrcmp(name, "QVView") == 0 || qstrcmp(name, "FlippedView") == 0)
            {
                List(view);
                continue;
            }
            const QRectF frame = FrameOf(view);
            if (frame.bottom() > mHeight)
            {
                Error(view, frame, QStringLiteral("Ignore view off bottom"));
                continue;
            }
            mListed.push_back({view, KindOf(view), frame});
        }
    }

    void CheckTops()
    {
        for (const Listed& listed : mListed)
        {
            if (float(listed.frame.y()) >= 45)
                continue;
            const Measures& measures = MeasuresOf(listed.kind);
            const int top = Measure(listed, measures.top, "TopDistance unknown", 0);
            const int measured = Round(listed.frame.y());
            if (measured == top)
                continue;
            if (measures.secondTop)
                Error(listed, QStringLiteral("CheckTops failed not %1 (%2) [%3]").arg(*measures.secondTop).arg(top).arg(measured));
            else
                Error(listed, QStringLiteral("CheckTops failed not %1 [%2]").arg(top).arg(measured));
        }
    }

    bool FirstOnLine(const Listed& listed) const
    {
        for (const Listed& other : mListed)
        {
            if (&other == &listed || !MeasuresOf(other.kind).visibleControl)
                continue;
            const double middle = other.frame.center().y();
            if (middle > listed.frame.top() && middle < listed.frame.bottom() &&
                other.frame.right() <= listed.frame.x() + 5)
                return false;
        }
        return true;
    }

    void CheckLefts()
    {
        for (const Listed& listed : mListed)
        {
            if (listed.frame.x() >= 40 || !FirstOnLine(listed))
                continue;
            const Measures& measures = MeasuresOf(listed.kind);
            if (measures.left == kUndefined)
                Error(listed, QStringLiteral("CheckLefts unknown"));
            else if (measures.left == kNeverFirst || std::abs(listed.frame.x() - measures.left) > kTolerance)
                Error(listed, QString::fromLatin1(measures.leftMessage));
        }
    }

    void CheckHeights()
    {
        static const std::pair<Kind, const char*> kFixed[] = {
            {Kind::BorderedPopUp, "CheckHeights failed not 26 for bordered popup"},
            {Kind::InlinePopUp, "CheckHeights failed not 17 for inline popup"},
            {Kind::PullDown, "CheckHeights failed not 17 for inline pull down"},
            {Kind::PullDownSide, "CheckHeights failed not 17 for inline pull down side"},
            {Kind::Label, "CheckHeights failed not 17 for label"},
        };
        for (const Listed& listed : mListed)
            for (const auto& [kind, message] : kFixed)
                if (listed.kind == kind &&
                    std::abs(listed.frame.height() - MeasuresOf(kind).singleHeight) > kTolerance)
                    Error(listed, QString::fromLatin1(message));
    }

    void FindDisplayView()
    {
        for (const Listed& listed : mListed)
        {
            if (listed.kind != Kind::Label)
                continue;
            const QString text = static_cast<const QVTextField*>(listed.view)->stringValue();
            if (!text.isEmpty() && text != QLatin1String("result"))
                continue;
            if (std::abs(listed.frame.x() - 17) > kTolerance)
                Error(listed, QStringLiteral("FindDisplayView failed left not 19 (17) for display view"));
            if (std::abs(mWidth - listed.frame.width() - 34) > kTolerance)
                Error(listed, QStringLiteral("FindDisplayView failed width diff not 34 (is %1) for display view")
                                  .arg(int(mWidth - listed.frame.width())));
            if (listed.frame.bottom() <= mHeight - 25)
                continue;
            if (std::abs(mHeight - listed.frame.top() - 29) > kTolerance)
                Error(listed, QStringLiteral("FindDisplayView failed bottom diff not 29 (is %1) for display view")
                                  .arg(Round(mHeight - listed.frame.top())));
            if (mDisplayView)
                Error(listed, QStringLiteral("FindDisplayView failed with duplicate display view"));
            mDisplayView = listed.view;
        }
    }

    void CheckBottoms()
    {
        const Listed* lowest = nullptr;
        float lowestDifference = 0;
        for (const Listed& listed : mListed)
        {
            if (listed.view == mDisplayView)
                continue;
            float gap = float(mHeight - listed.frame.bottom());
            if (mDisplayView)
                gap -= 22;
            if (gap >= 20)
                continue;
            const int bottom = Measure(listed, MeasuresOf(listed.kind).bottom, "BottomDistance unknown", 99);
            const float difference = gap - float(bottom);
            if (!lowest || difference < lowestDifference)
            {
                lowest = &listed;
                lowestDifference = difference;
            }
        }
        if (!lowest || std::abs(lowestDifference) <= kTolerance)
            return;
        const Measures& measures = MeasuresOf(lowest->kind);
        if (measures.secondBottom)
            Error(*lowest, QStringLiteral("CheckBottoms failed not %1 (%2) (by %3)")
                               .arg(*measures.secondBottom)
                               .arg(measures.bottom)
                               .arg(int(lowestDifference)));
        else
            Error(*lowest, QStringLiteral("CheckBottoms failed not %1 (by %2)").arg(measures.bottom).arg(int(lowestDifference)));
    }

    void CheckSingleLines()
    {
        for (size_t a = 0; a < mListed.size(); ++a)
        {
            const Listed& first = mListed[a];
            if (!MeasuresOf(first.kind).visibleControl || first.kind == Kind::ImageView || first.frame.height() >= 33)
                continue;
            const int height = Measure(first, MeasuresOf(first.kind).singleHeight, "SingleLineHeight unknown", 99);
            if (std::abs(first.frame.height() - height) > kTolerance)
                Error(first, QStringLiteral("single line height invalid %1 (should be %2)")
                                 .arg(Round(first.frame.height()))
                                 .arg(height));
            const int firstOffset = Measure(first, MeasuresOf(first.kind).singleOffset, "SingleLineOffset unknown", 99);
            for (size_t b = a + 1; b < mListed.size(); ++b)
            {
                const Listed& second = mListed[b];
                if (!MeasuresOf(second.kind).visibleControl || second.frame.height() >= 33)
                    continue;
                const double middle = second.frame.center().y();
                if (middle <= first.frame.top() || middle >= first.frame.bottom())
                    continue;
                const int secondOffset =
                    Measure(second, MeasuresOf(second.kind).singleOffset, "SingleLineOffset unknown", 99);
                const int difference =
                    Round(first.frame.top() + firstOffset - (second.frame.top() + secondOffset));
                if (difference != 0)
                {
                    Error(first, QStringLiteral("inconsistent allignment %1").arg(difference));
                    Error(second, QStringLiteral("inconsistent allignment %1").arg(-difference));
                }
            }
        }
    }

    QVView* mDetail;
    const std::function<void(const Departure&)>& mReport;
    double mHeight = 0;
    double mWidth = 0;
    std::vector<Listed> mListed;
    const QVView* mDisplayView = nullptr;
};
} // namespace

void Check(QVView* detailView, const std::function<void(const Departure&)>& report)
{
    if (detailView)
        Checker(detailView, report).Run();
}

QString Describe(const QVView* view)
{
    const QString className = QString::fromLatin1(view->metaObject()->className());
    const QString title = TitleOf(view);
    const QString suffix = QString::fromLatin1(MeasuresOf(KindOf(view)).suffix);
    return (title.isEmpty() ? className : title + QStringLiteral(" - ") + className) + suffix;
}

QString FrameText(const QRectF& frame)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(Number(frame.x()), Number(frame.y()), Number(frame.width()), Number(frame.height()));
}
} // namespace PaneLayoutCheck
