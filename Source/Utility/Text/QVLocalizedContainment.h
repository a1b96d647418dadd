// Whether texts contain one search text under the locale's case-insensitive comparison (the
// collator of QVLocalizedCaseInsensitiveCompare: "CLIP" is in "Clipboard", "é" is not in "e").
// Made once per search and asked per text; one thread at a time. Defined beside the collators
// in QVBasicStringExtension.cpp.
#pragma once

#include <memory>

#include <QString>

class QVLocalizedContainment
{
public:
    explicit QVLocalizedContainment(const QString& search);
    ~QVLocalizedContainment();
    QVLocalizedContainment(const QVLocalizedContainment&) = delete;
    QVLocalizedContainment& operator=(const QVLocalizedContainment&) = delete;

    bool In(const QString& text);

private:
    struct Searcher;
    QString mSearch;
    bool mASCII = false;
    std::unique_ptr<Searcher> mSearcher;
};
