#include "HIFramework/QVTextField.h"

#include <cmath>
#include <mutex>

#include <QAccessible>

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>

#include "HIFramework/QVWindow.h"

namespace
{
// A plain-text edit that behaves as a field: Return and Enter end the edit instead of breaking
// the line, Tab and Backtab move the focus, and the edit ends when the focus leaves.
class FieldParagraphEdit final : public QPlainTextEdit
{
public:
    explicit FieldParagraphEdit(QVTextField* field) : QPlainTextEdit(field), mField(field)
    {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        setTabChangesFocus(true);
    }
    std::function<void()> onEditingFinished;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            !(event->modifiers() & (Qt::AltModifier | Qt::ShiftModifier)))
        {
            if (onEditingFinished)
                onEditingFinished();
            event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QPlainTextEdit::focusOutEvent(event);
        if (onEditingFinished)
            onEditingFinished();
    }

private:
    QVTextField* mField;
};
const FieldEditorHooks* HooksOf(const QVTextField* field)
{
    auto* window = qobject_cast<QVWindow*>(field->window());
    return window ? &window->fieldEditorHooks() : nullptr;
}

// What the window draws over a field being edited: above the editor, letting the mouse through.
class FieldAfterEditorView final : public QWidget
{
public:
    explicit FieldAfterEditorView(QVTextField* field) : QWidget(field), mField(field)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (const FieldEditorHooks* hooks = HooksOf(mField); hooks && hooks->drawAfterEditor)
        {
            QPainter painter(this);
            hooks->drawAfterEditor(mField, painter);
        }
    }

private:
    QVTextField* mField;
};

// A paste into the line edit is first offered to the field's window, and what the window draws
// over an edited field comes when the editing begins and goes when it ends.
class FieldPasteFilter final : public QObject
{
public:
    explicit FieldPasteFilter(QVTextField* field) : QObject(field), mField(field) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            FollowEditing(event->type() == QEvent::FocusIn);
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste))
            if (auto* window = qobject_cast<QVWindow*>(mField->window()))
                if (const auto& paste = window->fieldEditorHooks().paste; paste && paste(mField))
                {
                    event->accept();
                    return true;
                }
        return QObject::eventFilter(watched, event);
    }

private:
    void FollowEditing(bool editing)
    {
        const FieldEditorHooks* hooks = HooksOf(mField);
        if (!mAfter && (!editing || !hooks || !hooks->drawAfterEditor))
            return;
        if (!mAfter)
            mAfter = new FieldAfterEditorView(mField);
        mAfter->setGeometry(mField->rect());
        mAfter->setVisible(editing);
        mAfter->raise();
        mAfter->update();
    }

    QVTextField* mField;
    QPointer<FieldAfterEditorView> mAfter;
};

// Labels that have not made their line edit draw through one line edit that is never shown,
// set up as each label's own would be; it lives while such labels do.
int gLabelsWithoutEdit = 0;
QLineEdit* gLabelStamp = nullptr;

void LabelMadeItsEdit()
{
    if (--gLabelsWithoutEdit == 0)
    {
        delete gLabelStamp;
        gLabelStamp = nullptr;
    }
}

QLineEdit& LabelStamp(const QWidget* label, const QString& text)
{
    if (!gLabelStamp)
    {
        gLabelStamp = new QLineEdit;
        gLabelStamp->setReadOnly(true);
        gLabelStamp->setAttribute(Qt::WA_DontShowOnScreen);
    }
    gLabelStamp->setPalette(label->palette());
    gLabelStamp->setFont(label->font());
    gLabelStamp->setLayoutDirection(label->layoutDirection());
    gLabelStamp->setEnabled(label->isEnabled());
    gLabelStamp->resize(label->size());
    gLabelStamp->setText(text);
    return *gLabelStamp;
}

// An accessibility client reads a label through its line edit, as it reads any field: asked
// about a label, the factory has it make its line edit and leaves the interfaces to Qt.
QAccessibleInterface* LabelAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("QVTextField"))
        if (auto* field = qobject_cast<QVTextField*>(object))
            field->lineEdit();
    return nullptr;
}
} // namespace

QVTextField::QVTextField(const QRectF& frame, QWidget* parent) : QVControl(frame, parent), mEdit(new QLineEdit(this))
{
    SetUpEdit();
}

QVTextField::QVTextField(const QRectF& frame, QWidget* parent, LabelTag)
    : QVControl(frame, parent), mEdit(nullptr), mLabel(true)
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(LabelAccessibleFactory); });
    ++gLabelsWithoutEdit;
}

QVTextField* QVTextField::labelWithFrame(const QRectF& frame, QWidget* parent)
{
    return new QVTextField(frame, parent, LabelTag());
}

void QVTextField::SetUpEdit()
{
    mEdit->setGeometry(rect());
    setFocusProxy(mEdit);
    mEdit->installEventFilter(new FieldPasteFilter(this));
    connect(mEdit, &QLineEdit::editingFinished, this, [this] { EditingEnded(); });
    connect(mEdit, &QLineEdit::textEdited, this, [this] { emit textEdited(); });
}

QLineEdit* QVTextField::MakeEdit()
{
    mEdit = new QLineEdit(this);
    LabelMadeItsEdit();
    // Made late, the line edit would come last in the focus chain: it goes where the field is.
    const Qt::FocusPolicy policy = focusPolicy();
    setFocusPolicy(Qt::StrongFocus);
    QWidget::setTabOrder(this, mEdit);
    setFocusPolicy(policy);
    SetUpEdit();
    mEdit->setReadOnly(true);
    mEdit->setFocusPolicy(Qt::NoFocus);
    ApplyEditTextColor(mEdit);
    mEdit->setText(mLabelText);
    mLabelText.clear();
    // A child made after its window is shown is shown by hand; otherwise it shows with the field.
    if (isVisible())
        mEdit->show();
    return mEdit;
}

QLineEdit* QVTextField::lineEdit() const
{
    return mEdit ? mEdit : const_cast<QVTextField*>(this)->MakeEdit();
}

QVTextField::~QVTextField()
{
    if (!mEdit)
    {
        LabelMadeItsEdit();
        return;
    }
    // A field deleted while it has the focus loses it in the base destructor, when this part of
    // it is gone: the end of editing must not reach it then.
    disconnect(mEdit, nullptr, this, nullptr);
    if (auto* paragraph = static_cast<FieldParagraphEdit*>(mParagraph))
        paragraph->onEditingFinished = nullptr;
}

void QVTextField::paintEvent(QPaintEvent* event)
{
    if (mEdit)
    {
        QVControl::paintEvent(event);
        return;
    }
    QLineEdit& stamp = LabelStamp(this, mLabelText);
    ApplyEditTextColor(&stamp);
    // Drawn apart and then copied: a widget rendered straight through the painter of another
    // widget's paint event loses its place when a parent of that widget is grabbed.
    const qreal ratio = devicePixelRatioF();
    QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    stamp.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    QPainter painter(this);
    painter.drawImage(QPoint(), image);
}

void QVTextField::setWrapsAsParagraph(bool wraps)
{
    if (wraps == wrapsAsParagraph())
        return;
    if (!wraps)
    {
        const QString text = mParagraph->toPlainText();
        delete mParagraph;
        mParagraph = nullptr;
        mEdit->setText(text);
        mEdit->show();
        setFocusProxy(mEdit);
        return;
    }
    lineEdit();
    auto* paragraph = new FieldParagraphEdit(this);
    paragraph->onEditingFinished = [this] { EditingEnded(); };
    mParagraph = paragraph;
    mParagraph->setFont(mEdit->font());
    mParagraph->setPalette(mEdit->palette());
    mParagraph->setReadOnly(mEdit->isReadOnly());
    mParagraph->setPlaceholderText(mEdit->placeholderText());
    mSettingParagraph = true;
    mParagraph->setPlainText(mEdit->text());
    mSettingParagraph = false;
    mParagraph->setGeometry(rect());
    mEdit->hide();
    mParagraph->show();
    setFocusProxy(mParagraph);
    connect(mParagraph, &QPlainTextEdit::textChanged, this, [this] {
        if (!mSettingParagraph)
            emit textEdited();
    });
}

QWidget* QVTextField::textEditor() const
{
    return mParagraph ? static_cast<QWidget*>(mParagraph) : lineEdit();
}

double QVTextField::ParagraphHeight() const
{
    if (!mParagraph)
        return lineEdit()->sizeHint().height();
    // The document laid out afresh at the width the edit shows it at.
    QTextDocument document;
    document.setDefaultFont(mParagraph->font());
    document.setDocumentMargin(mParagraph->document()->documentMargin());
    document.setPlainText(mParagraph->toPlainText().isEmpty() ? QStringLiteral(" ") : mParagraph->toPlainText());
    document.setTextWidth(mParagraph->viewport()->width() > 0 ? mParagraph->viewport()->width() : width());
    const int frame = 2 * mParagraph->frameWidth();
    const QMargins margins = mParagraph->contentsMargins() - QMargins(mParagraph->frameWidth(), mParagraph->frameWidth(),
                                                                        mParagraph->frameWidth(), mParagraph->frameWidth());
    return document.size().height() + frame + margins.top() + margins.bottom();
}

qsizetype QVTextField::cursorPosition() const
{
    return mParagraph ? mParagraph->textCursor().position() : lineEdit()->cursorPosition();
}

QVRange QVTextField::selectedRange() const
{
    if (mParagraph)
    {
        const QTextCursor cursor = mParagraph->textCursor();
        return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
    }
    const QLineEdit* edit = lineEdit();
    if (edit->hasSelectedText())
        return {edit->selectionStart(), edit->selectionLength()};
    return {edit->cursorPosition(), 0};
}

void QVTextField::setSelectedRange(QVRange range)
{
    const qsizetype length = stringValue().size();
    const qsizetype start = std::min(range.location, length);
    const qsizetype end = std::min(range.location + range.length, length);
    if (mParagraph)
    {
        QTextCursor cursor = mParagraph->textCursor();
        cursor.setPosition(int(start));
        cursor.setPosition(int(end), QTextCursor::KeepAnchor);
        mParagraph->setTextCursor(cursor);
        return;
    }
    QLineEdit* edit = lineEdit();
    edit->setSelection(int(start), int(end - start));
    if (start == end)
        edit->setCursorPosition(int(start));
}

QVariant QVTextField::objectValue() const
{
    return stringValue();
}

void QVTextField::setObjectValue(const QVariant& value)
{
    setStringValue(value.toString());
}

QString QVTextField::stringValue() const
{
    if (mParagraph)
        return mParagraph->toPlainText();
    return mEdit ? mEdit->text() : mLabelText;
}

void QVTextField::setStringValue(const QString& value)
{
    if (mParagraph)
    {
        mSettingParagraph = true;
        mParagraph->setPlainText(value);
        mSettingParagraph = false;
    }
    else if (mEdit)
        mEdit->setText(value);
    else if (value != mLabelText)
    {
        mLabelText = value;
        update();
    }
    NoteValueSetByProgram();
}

QString QVTextField::placeholderString() const
{
    return lineEdit()->placeholderText();
}

void QVTextField::setPlaceholderString(const QString& text)
{
    lineEdit()->setPlaceholderText(text);
    if (mParagraph)
        mParagraph->setPlaceholderText(text);
}

bool QVTextField::isEditable() const
{
    return mEdit && !mEdit->isReadOnly();
}

void QVTextField::setEditable(bool editable)
{
    if (!mEdit && !editable)
        return;
    // A label takes the focus only while it can be edited.
    if (mLabel)
        lineEdit()->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
    mEdit->setReadOnly(!editable);
    if (mParagraph)
        mParagraph->setReadOnly(!editable);
}

void QVTextField::resizeEvent(QResizeEvent* event)
{
    QVControl::resizeEvent(event);
    if (mEdit)
        mEdit->setGeometry(rect());
    if (mParagraph)
        mParagraph->setGeometry(rect());
}

QSizeF QVTextField::fittingSize() const
{
    // The text plus the editor's own margins around it.
    QLineEdit* edit = mEdit;
    if (!edit)
    {
        edit = &LabelStamp(this, mLabelText);
        ApplyEditTextColor(edit);
    }
    const QSize hint = edit->sizeHint();
    const QMargins margins = edit->textMargins() + edit->contentsMargins();
    const double text = edit->fontMetrics().horizontalAdvance(edit->text());
    return QSizeF(std::ceil(text + margins.left() + margins.right() + 8), hint.height());
}

void QVTextField::setTextColor(const std::optional<QColor>& color)
{
    mTextColor = color;
    mTextColorSet = true;
    if (!mEdit)
    {
        update();
        return;
    }
    ApplyEditTextColor(mEdit);
    if (mParagraph)
        mParagraph->setPalette(mEdit->palette());
}

void QVTextField::ApplyEditTextColor(QWidget* edit) const
{
    if (!mTextColorSet)
        return;
    QPalette palette = edit == mEdit ? edit->palette() : this->palette();
    if (mTextColor)
        palette.setColor(QPalette::Text, *mTextColor);
    else
        // No colour of its own: each state draws in the field's colour for it, so a field
        // disabled later dims its text.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setColor(group, QPalette::Text, this->palette().color(group, QPalette::Text));
    edit->setPalette(palette);
}
