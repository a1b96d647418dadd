// Small editor-only additions to shared utilities and toolkit classes, used by the editor's
// windows, panes and controls; each under the name the editor's units look for. Main thread
// unless said otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

class QColor;
class QCursor;
class QFileDialog;
class QPainter;
class QVControl;
class QVMenuItem;
class QVWindow;
class QWidget;

// A cursor that stands for one of the system's numbered cursors. Only the help cursor (40) has a
// counterpart here; it maps to Qt's own help cursor.
class QVRCoreCursor
{
public:
    explicit QVRCoreCursor(int64_t type);
    // The cursor of that number, or none when the system has no image for it.
    static std::optional<QVRCoreCursor> qvr_cursorWithType(int64_t type);
    int64_t _coreCursorType() const { return type_; }
    QCursor cursor() const;

    static constexpr int64_t kHelpCursor = 40;

private:
    int64_t type_;
};

namespace qvr
{
// The saved action of a menu item or a control, kept beside it under "savedAction"; an item that
// never saved its action gives its current one (and asserts).
void qvr_saveAction(QVMenuItem* item);
QByteArray qvr_savedAction(const QVMenuItem* item);
void qvr_restoreAction(QVMenuItem* item);
void qvr_saveAction(QVControl* control);
QByteArray qvr_savedAction(const QVControl* control);
void qvr_restoreAction(QVControl* control);
// A menu item's second represented object ("qvr_extraRepresentedObject").
void setQvr_extraRepresentedObject(QVMenuItem* item, const QVariant& object);
QVariant qvr_extraRepresentedObject(const QVMenuItem* item);

// The dividers of a split view: a rectangle one point wide in `editorBoxFrame` immediately left
// of each subview after the first, as tall as that subview.
void qvr_drawDividers(QWidget* splitView, QPainter& painter);

QCursor qvr_helpCursor();

// GMT times of day as dates after 1 January 1970 00:00 GMT. Hours wrap at 24, minutes and
// seconds at 60.
QDateTime dateWithGMTHour(int64_t hour, int64_t minutes, int64_t seconds);
// 0 to 86399: the seconds since the start of the date's GMT day, its time since 1970 first
// truncated toward zero to whole seconds.
int64_t secondsIntoGMTDay(const QDateTime& date);
int64_t GMThour(const QDateTime& date);
int64_t GMTminutes(const QDateTime& date);
int64_t GMTseconds(const QDateTime& date);

// A bus list (`as`, or `av` of texts) as texts, an empty text for each item that is none.
QStringList arrayOfStrings(const QVariant& list);

// A file panel as a sheet on `parent` when it has no sheet already; otherwise the banner "No
// available window for modal sheet save dialog" (an open panel: "… open dialog") and the
// completion at once with kModalResponseStop.
void qvr_safeBeginSheetModalForWindow(QFileDialog* panel, QVWindow* parent,
                                      const std::function<void(int response)>& completion);
} // namespace qvr

namespace QVAppearance
{
// "DarkMode" or "LightMode", the style class of the editor's HTML pages.
QString AppearanceClassName();
} // namespace QVAppearance

namespace RecordingUtils
{
QColor Dark();
} // namespace RecordingUtils

namespace LargeText
{
// Stores the text size and tells both applications (QV_LargeTextChanged).
void Set(int size);
} // namespace LargeText

namespace DictionaryExtensions
{
// The index in `table` (ended by nullptr) of the dictionary's text under `key`; `defaultIndex`
// when it is missing or not a text.
int GetEnumerated(const std::optional<QVariantMap>& dictionary, const QString& key, const char* const* table,
                  int defaultIndex);
} // namespace DictionaryExtensions
