#include "HIFramework/QVTextField.h"

#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QLabel>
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
} // namespace

QVTextField::QVTextField(const QRectF& frame, QWidget* parent) : QVControl(frame, parent), mEdit(new QLineEdit(this))
{
    mEdit->setGeometry(rect());
    setFocusProxy(mEdit);
    mEdit->installEventFilter(new FieldPasteFilter(this));
    connect(mEdit, &QLineEdit::editingFinished, this, [this] { EditingEnded(); });
    connect(mEdit, &QLineEdit::textEdited, this, [this] { emit textEdited(); });
}

QVTextField::~QVTextField()
{
    // A field deleted while it has the focus loses it in the base destructor, when this part of
    // it is gone: the end of editing must not reach it then.
    disconnect(mEdit, nullptr, this, nullptr);
    if (auto* paragraph = static_cast<FieldParagraphEdit*>(mParagraph))
        paragraph->onEditingFinished = nullptr;
}

void QVTextField::setWrapsAsParagraph(bool wraps)
{
    if (wraps == wrapsAsParagraph())
        return;
    if (!wraps)
    {
        const QString text = mParagraph->toPlainText();
        mEdit->setAccessibleName(mParagraph->accessibleName());
        delete mParagraph;
        mParagraph = nullptr;
        mEdit->setText(text);
        mEdit->show();
        setFocusProxy(mEdit);
        KeepLabelShown();
        return;
    }
    auto* paragraph = new FieldParagraphEdit(this);
    // The name a reader hears goes with the editor the focus goes to.
    paragraph->setAccessibleName(mEdit->accessibleName());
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
    KeepLabelShown();
    connect(mParagraph, &QPlainTextEdit::textChanged, this, [this] {
        if (!mSettingParagraph)
            emit textEdited();
    });
}

QWidget* QVTextField::textEditor() const
{
    return mParagraph ? static_cast<QWidget*>(mParagraph) : mEdit;
}

double QVTextField::ParagraphHeight() const
{
    if (!mParagraph)
        return mEdit->sizeHint().height();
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
    return mParagraph ? mParagraph->textCursor().position() : mEdit->cursorPosition();
}

QVRange QVTextField::selectedRange() const
{
    if (mParagraph)
    {
        const QTextCursor cursor = mParagraph->textCursor();
        return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
    }
    if (mEdit->hasSelectedText())
        return {mEdit->selectionStart(), mEdit->selectionLength()};
    return {mEdit->cursorPosition(), 0};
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
    mEdit->setSelection(int(start), int(end - start));
    if (start == end)
        mEdit->setCursorPosition(int(start));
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
    return mParagraph ? mParagraph->toPlainText() : mEdit->text();
}

void QVTextField::setStringValue(const QString& value)
{
    if (mParagraph)
    {
        mSettingParagraph = true;
        mParagraph->setPlainText(value);
        mSettingParagraph = false;
    }
    else
        mEdit->setText(value);
    if (mLabel)
        mLabel->setText(value);
    NoteValueSetByProgram();
}

QString QVTextField::placeholderString() const
{
    return mEdit->placeholderText();
}

void QVTextField::setPlaceholderString(const QString& text)
{
    mEdit->setPlaceholderText(text);
    if (mParagraph)
        mParagraph->setPlaceholderText(text);
}

bool QVTextField::isEditable() const
{
    return !mEdit->isReadOnly();
}

void QVTextField::setEditable(bool editable)
{
    mEdit->setReadOnly(!editable);
    if (mParagraph)
        mParagraph->setReadOnly(!editable);
    UpdateLabel();
}

void QVTextField::setSelectable(bool selectable)
{
    mSelectable = selectable;
    UpdateLabel();
}

void QVTextField::KeepLabelShown()
{
    if (!mLabel)
        return;
    textEditor()->hide();
    setFocusProxy(nullptr);
    mLabel->setWordWrap(mParagraph != nullptr);
}

void QVTextField::UpdateLabel()
{
    const bool label = !isEditable() && !mSelectable;
    if (label == isLabel())
        return;
    if (!label)
    {
        delete std::exchange(mLabel, nullptr);
        mEdit->setFocusPolicy(Qt::StrongFocus);
        textEditor()->show();
        setFocusProxy(textEditor());
        return;
    }
    // The line edit stays, hidden, as the keeper of the value.
    mLabel = new QLabel(this);
    mLabel->setTextFormat(Qt::PlainText);
    mLabel->setAlignment(mEdit->alignment());
    mLabel->setFont(mEdit->font());
    mLabel->setPalette(mEdit->palette());
    mLabel->setWordWrap(mParagraph != nullptr);
    mLabel->setGeometry(rect());
    mLabel->setText(stringValue());
    setFocusProxy(nullptr);
    setFocusPolicy(Qt::NoFocus);
    // A name given to the field before it became a label names the field, around its text.
    if (!textEditor()->accessibleName().isEmpty())
        setAccessibleName(textEditor()->accessibleName());
    textEditor()->setAccessibleName(QString());
    mEdit->setFocusPolicy(Qt::NoFocus);
    textEditor()->hide();
    mLabel->show();
}

void QVTextField::resizeEvent(QResizeEvent* event)
{
    QVControl::resizeEvent(event);
    mEdit->setGeometry(rect());
    if (mLabel)
        mLabel->setGeometry(rect());
    if (mParagraph)
        mParagraph->setGeometry(rect());
}

QSizeF QVTextField::fittingSize() const
{
    // The text plus the editor's own margins around it.
    const QSize hint = mEdit->sizeHint();
    const QMargins margins = mEdit->textMargins() + mEdit->contentsMargins();
    const double text = mEdit->fontMetrics().horizontalAdvance(mEdit->text());
    return QSizeF(std::ceil(text + margins.left() + margins.right() + 8), hint.height());
}

void QVTextField::setTextColor(const std::optional<QColor>& color)
{
    mTextColor = color;
    QPalette palette = mEdit->palette();
    if (color)
        palette.setColor(QPalette::Text, *color);
    else
        // No colour of its own: each state draws in the field's colour for it, so a field
        // disabled later dims its text.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setColor(group, QPalette::Text, this->palette().color(group, QPalette::Text));
    mEdit->setPalette(palette);
    if (mParagraph)
        mParagraph->setPalette(palette);
    if (mLabel)
    {
        QPalette shown = mLabel->palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            shown.setColor(group, QPalette::WindowText, palette.color(group, QPalette::Text));
        mLabel->setPalette(shown);
    }
}
