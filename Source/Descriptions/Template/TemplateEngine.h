// The text-template engine of the editor's HTML summaries. A template is parsed once into a
// tree and kept (by its text) for the life of the process; rendering walks the tree with a
// dictionary of values.
//
// The language:
//   {{ key }}  {{ a.b }}  {{ list.@count }}  {{ key | filter }}  {{ key | filter: 16, 12 }}
//   {% if a and not b %} ... {% else %} ... {% /if %}   ("or", "==", "!=", ">", "<", ">=",
//   "<=" against numbers or quoted texts)
//   {% for item in items %} ... {% /for %}
// The blank after "{%" and before "%}" may be left out. A value tests false when it is absent,
// invalid, the null marker, false, 0, "" or an empty container.
//
// Main thread only after the shared engine has been made.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// The filters an engine applies by name.
class TemplateFilters
{
public:
    virtual ~TemplateFilters() = default;
    // The names this object answers, in its own order.
    virtual QStringList filters() const = 0;
    virtual QVariant filterInvoked(const QString& name, const QStringList& arguments, const QVariant& value) const = 0;
};

class TemplateEngine
{
public:
    struct Node;

    TemplateEngine();
    ~TemplateEngine();
    TemplateEngine(const TemplateEngine&) = delete;
    TemplateEngine& operator=(const TemplateEngine&) = delete;

    // The one engine of the editor's detail views, made once (thread-safe) with one
    // MyTemplateFilters loaded.
    static TemplateEngine& sharedDetailViewTemplateEngine();

    // Later filter objects answer a name before earlier ones.
    void loadFilters(std::shared_ptr<const TemplateFilters> filters);

    QString processTemplate(const QString& templateText, const QVariantMap& variables);

    // Whether `value` tests true in an "if".
    static bool IsTrue(const QVariant& value);
    // The text "{{ }}" inserts for a value: texts as they are, numbers as digits, booleans 1 or
    // 0; nothing for absent and null values and for values without a text form (images).
    static QString TextOf(const QVariant& value);

private:
    struct Parsed;
    std::shared_ptr<const Parsed> Parse(const QString& templateText);

    QHash<QString, std::shared_ptr<const Parsed>> mCache;
    std::vector<std::shared_ptr<const TemplateFilters>> mFilters;
    QHash<QString, const TemplateFilters*> mFilterByName;
    friend struct TemplateRenderer;
};
