#include "Utility/Tokens/ICUDateFieldTable.h"

#include <QStringView>

#include "XCAF/XErrorHandler.h"

namespace ICUDateFieldTable
{

Row RowFromLine(const QString& line)
{
    const QStringList fields = line.split(u'\t');
    QVAssertText(fields.size() == 4, "entries.count == 4");
    const auto field = [&fields](qsizetype i) { return i < fields.size() ? fields[i] : QStringLiteral("?"); };
    return Row{field(0), field(1), field(2), field(3)};
}

Table FromText(const QString& text)
{
    Table table;
    qsizetype lines = 0;
    for (const QStringView line : QStringView(text).split(u'\n'))
    {
        QStringView row = line;
        if (row.endsWith(u'\r'))
            row.chop(1);
        if (row.isEmpty())
            continue;
        // An over-long line counts towards the limit, though it gives no row.
        if (++lines > kMaxLines || row.size() > kMaxLineLength)
        {
            table.cut = true;
            if (lines > kMaxLines)
                break;
            continue;
        }
        table.rows.push_back(RowFromLine(row.toString()));
    }
    if (table.cut)
        QVLog("always", "The date-field table has lines over %d characters or more than %d lines; those are left out",
              int(kMaxLineLength), int(kMaxLines));
    return table;
}

} // namespace ICUDateFieldTable
