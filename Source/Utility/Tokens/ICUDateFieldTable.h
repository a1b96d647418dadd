// The text of the date-field table ("ICU Date Fields.txt"): one date-format field a line, four
// tab-separated columns (pattern letters, example, group, description); empty lines are
// skipped. The file is the user's to edit, so reading is bounded: at most kMaxLines lines count,
// a line longer than kMaxLineLength characters is left out, and a line without four columns
// gives "?" for the missing ones (after an assertion).
#pragma once

#include <vector>

#include <QString>

namespace ICUDateFieldTable
{
constexpr qsizetype kMaxLines = 5000;
constexpr qsizetype kMaxLineLength = 1000;
// What a table at its limits can take up, every character at its longest in UTF-8; a file is
// read no further.
constexpr qint64 kMaxFileBytes = kMaxLines * (kMaxLineLength + 2) * 4;

struct Row
{
    QString code;
    QString example;
    QString type;
    QString name;
    bool operator==(const Row&) const = default;
};

// One line's columns; more than four keep the first four.
Row RowFromLine(const QString& line);

struct Table
{
    // In the order of the file.
    std::vector<Row> rows;
    // Lines were left out (too long, or past the last that counts); logged once per table.
    bool cut = false;
};
Table FromText(const QString& text);
} // namespace ICUDateFieldTable
