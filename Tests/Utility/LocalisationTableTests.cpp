// The localisation tables: JSON objects whose keys are each given once. A parser keeps only one
// of two equal keys, so a key added twice (two changes merged, each adding its own text under
// one name) silently gives one caller the other's text.
#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QStringList>

namespace
{

// The top-level keys in the order written, duplicates kept.
QStringList TopLevelKeys(const QByteArray& json)
{
    QStringList keys;
    int depth = 0;
    bool inString = false;
    QByteArray current;
    QByteArray lastString;
    bool expectKey = false;
    for (qsizetype i = 0; i < json.size(); ++i)
    {
        const char c = json[i];
        if (inString)
        {
            if (c == '\\' && i + 1 < json.size())
            {
                current += c;
                current += json[++i];
            }
            else if (c == '"')
            {
                inString = false;
                lastString = current;
            }
            else
                current += c;
            continue;
        }
        switch (c)
        {
        case '"':
            inString = true;
            current.clear();
            break;
        case '{':
        case '[':
            ++depth;
            expectKey = c == '{';
            break;
        case '}':
        case ']':
            --depth;
            break;
        case ':':
            if (depth == 1 && expectKey)
                keys << QString::fromUtf8(lastString);
            expectKey = false;
            break;
        case ',':
            expectKey = depth == 1;
            break;
        default:
            break;
        }
    }
    return keys;
}

TEST(LocalisationTables, EveryKeyIsGivenOnce)
{
    for (const char* path : {":/Localizable/en.json", ":/Editor/Localizable/en.json"})
    {
        SCOPED_TRACE(path);
        QFile file(QString::fromLatin1(path));
        // The editor's own table is in the programs that link the editor's layer.
        if (!file.exists() && QByteArray(path).startsWith(":/Editor"))
            continue;
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QStringList keys = TopLevelKeys(file.readAll());
        EXPECT_GT(keys.size(), 0);
        QSet<QString> seen;
        QStringList twice;
        for (const QString& key : keys)
            if (seen.contains(key))
                twice << key;
            else
                seen.insert(key);
        EXPECT_TRUE(twice.isEmpty()) << twice.join(", ").toStdString();
    }
}

TEST(LocalisationTables, TheKeyScannerSeesDuplicatesOnlyAtTheTopLevel)
{
    EXPECT_EQ(TopLevelKeys(R"({"a": "x", "b": {"a": 1}, "c\"d": [{"e": 2}], "a": "y"})"),
              (QStringList{"a", "b", "c\\\"d", "a"}));
}

} // namespace
