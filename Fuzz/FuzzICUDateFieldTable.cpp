// Reads arbitrary bytes as the date-field table the editor reads from the user's file: decoded
// as the editor decodes it (the bytes as UTF-8, else ASCII, else Latin 1), and as raw UTF-16 so
// that lone surrogates reach the reader. The table keeps within its limits, every row has four
// columns without tabs or line breaks, and a row written back as a line reads as the same row;
// any crash, hang, leak, undefined behaviour or disagreement is a finding.
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QString>

#include "FuzzSupport.h"
#include "Platform/Platform.h"
#include "Utility/Text/QVStringExtension.h"
#include "Utility/Tokens/ICUDateFieldTable.h"

namespace
{

void Check(const QString& text)
{
    const ICUDateFieldTable::Table table = ICUDateFieldTable::FromText(text);
    if (qsizetype(table.rows.size()) > ICUDateFieldTable::kMaxLines)
        std::abort();
    for (const ICUDateFieldTable::Row& row : table.rows)
    {
        for (const QString* field : {&row.code, &row.example, &row.type, &row.name})
            if (field->contains(u'\t') || field->contains(u'\n') || field->size() > ICUDateFieldTable::kMaxLineLength)
                std::abort();
        const QString line = row.code + u'\t' + row.example + u'\t' + row.type + u'\t' + row.name;
        if (line.size() > ICUDateFieldTable::kMaxLineLength)
            continue;
        // Written back with a CRLF ending, so that a last column ending in a CR keeps it.
        const ICUDateFieldTable::Table again = ICUDateFieldTable::FromText(line + QStringLiteral("\r\n"));
        if (again.rows.size() != 1 || !(again.rows.front() == row) || again.cut)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QVFuzzPrivateFolder();
    Platform::RecordMainThread();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    Check(qvr::qvr_stringWithData(bytes));
    QVFuzzTexts(data, size, Check);
    return 0;
}
