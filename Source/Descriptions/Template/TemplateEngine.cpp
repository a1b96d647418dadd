#include "Descriptions/Template/TemplateEngine.h"

#include <vector>

#include <QRegularExpression>

#include "Descriptions/Template/MyTemplateFilters.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

// Named rather than anonymous: the parsed tree, declared in the header, holds these.
namespace TemplateTree
{
struct FilterCall
{
    QString name;
    QStringList arguments;
};

// A key path ("a.b.@count") with the filters applied to what it finds.
struct ValueExpr
{
    QStringList path;
    std::vector<FilterCall> filters;
    // A constant in a comparison ("0", "'text'"): `path` is then empty.
    QVariant constant;
    bool isConstant = false;
};

struct Condition
{
    enum class Kind
    {
        Value,
        Not,
        And,
        Or,
        Compare,
    };
    Kind kind = Kind::Value;
    ValueExpr left;
    ValueExpr right;
    QString op;
    std::unique_ptr<Condition> a;
    std::unique_ptr<Condition> b;
};
} // namespace TemplateTree
using namespace TemplateTree;

struct TemplateEngine::Node
{
    enum class Kind
    {
        Text,
        Insert,
        If,
        For,
    };
    Kind kind = Kind::Text;
    QString text;
    ValueExpr value;
    std::shared_ptr<const Condition> condition;
    QString loopVariable;
    std::vector<Node> body;
    std::vector<Node> otherwise;
};

struct TemplateEngine::Parsed
{
    std::vector<Node> nodes;
};

namespace
{
QStringList SplitPath(const QString& text)
{
    return text.trimmed().split(QLatin1Char('.'), Qt::KeepEmptyParts);
}

QString Unquoted(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() >= 2 && (trimmed.front() == QLatin1Char('"') || trimmed.front() == QLatin1Char('\'')) &&
        trimmed.back() == trimmed.front())
        return trimmed.mid(1, trimmed.size() - 2);
    return trimmed;
}

// "key | filter: 1, 2 | other"
ValueExpr ParseValue(const QString& text)
{
    ValueExpr expr;
    const QStringList parts = text.split(QLatin1Char('|'));
    expr.path = SplitPath(parts.value(0));
    for (qsizetype i = 1; i < parts.size(); ++i)
    {
        FilterCall call;
        const QString part = parts[i].trimmed();
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        call.name = (colon < 0 ? part : part.left(colon)).trimmed();
        if (colon >= 0)
            for (const QString& argument : part.mid(colon + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
                call.arguments << Unquoted(argument);
        expr.filters.push_back(std::move(call));
    }
    return expr;
}

// Words of a condition; a quoted text is one word with its quotes.
QStringList ConditionWords(const QString& text)
{
    QStringList words;
    QString current;
    QChar quote;
    for (const QChar c : text)
    {
        if (!quote.isNull())
        {
            current += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\''))
        {
            quote = c;
            current += c;
        }
        else if (c.isSpace())
        {
            if (!current.isEmpty())
                words << current;
            current.clear();
        }
        else
            current += c;
    }
    if (!current.isEmpty())
        words << current;
    return words;
}

ValueExpr ParseOperand(const QString& word)
{
    ValueExpr expr;
    if (word.startsWith(QLatin1Char('"')) || word.startsWith(QLatin1Char('\'')))
    {
        expr.isConstant = true;
        expr.constant = Unquoted(word);
        return expr;
    }
    bool isNumber = false;
    const double number = word.toDouble(&isNumber);
    if (isNumber)
    {
        expr.isConstant = true;
        expr.constant = number;
        return expr;
    }
    if (word == QLatin1String("true") || word == QLatin1String("false"))
    {
        expr.isConstant = true;
        expr.constant = word == QLatin1String("true");
        return expr;
    }
    return ParseValue(word);
}

bool IsComparison(const QString& word)
{
    static const QStringList ops = {"==", "!=", ">", "<", ">=", "<="};
    return ops.contains(word);
}

class ConditionParser
{
public:
    explicit ConditionParser(const QStringList& words) : mWords(words) {}

    std::unique_ptr<Condition> Parse(bool* ok)
    {
        auto result = ParseOr();
        *ok = mOk && result && mAt == mWords.size();
        return result;
    }

private:
    bool AtWord(const char* word) const { return mAt < mWords.size() && mWords[mAt] == QLatin1String(word); }

    std::unique_ptr<Condition> Join(Condition::Kind kind, std::unique_ptr<Condition> a, std::unique_ptr<Condition> b)
    {
        auto joined = std::make_unique<Condition>();
        joined->kind = kind;
        joined->a = std::move(a);
        joined->b = std::move(b);
        return joined;
    }

    std::unique_ptr<Condition> ParseOr()
    {
        auto left = ParseAnd();
        while (AtWord("or") || AtWord("||"))
        {
            ++mAt;
            left = Join(Condition::Kind::Or, std::move(left), ParseAnd());
        }
        return left;
    }

    std::unique_ptr<Condition> ParseAnd()
    {
        auto left = ParseNot();
        while (AtWord("and") || AtWord("&&"))
        {
            ++mAt;
            left = Join(Condition::Kind::And, std::move(left), ParseNot());
        }
        return left;
    }

    std::unique_ptr<Condition> ParseNot()
    {
        if (AtWord("not") || AtWord("!"))
        {
            ++mAt;
            return Join(Condition::Kind::Not, ParseNot(), nullptr);
        }
        return ParsePrimary();
    }

    std::unique_ptr<Condition> ParsePrimary()
    {
        auto condition = std::make_unique<Condition>();
        if (mAt >= mWords.size() || AtWord("and") || AtWord("or"))
        {
            mOk = false;
            return condition;
        }
        condition->left = ParseOperand(mWords[mAt++]);
        if (mAt < mWords.size() && IsComparison(mWords[mAt]))
        {
            condition->kind = Condition::Kind::Compare;
            condition->op = mWords[mAt++];
            if (mAt >= mWords.size())
            {
                mOk = false;
                return condition;
            }
            condition->right = ParseOperand(mWords[mAt++]);
        }
        return condition;
    }

    // Its own copy: callers pass a part of their word list made for the call.
    const QStringList mWords;
    qsizetype mAt = 0;
    bool mOk = true;
};

bool IsNumberType(const QVariant& value)
{
    switch (value.typeId())
    {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// The number a value compares as; a text counts only when it spells a number.
std::optional<double> NumberOf(const QVariant& value)
{
    if (IsNumberType(value))
        return value.toDouble();
    if (value.typeId() == QMetaType::QString)
    {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}
} // namespace

struct TemplateRenderer
{
    const TemplateEngine& engine;
    const QVariantMap& variables;
    std::vector<std::pair<QString, QVariant>> scope;
    QString out;

    QVariant Lookup(const QStringList& path) const
    {
        if (path.isEmpty() || path.front().isEmpty())
            return {};
        QVariant current;
        bool found = false;
        for (auto it = scope.rbegin(); it != scope.rend(); ++it)
            if (it->first == path.front())
            {
                current = it->second;
                found = true;
                break;
            }
        if (!found)
            current = variables.value(path.front());
        for (qsizetype i = 1; i < path.size(); ++i)
        {
            const QString& key = path[i];
            const int type = current.typeId();
            if (key == QLatin1String("@count"))
            {
                if (type == QMetaType::QVariantList)
                    current = static_cast<qint64>(current.toList().size());
                else if (type == QMetaType::QVariantMap)
                    current = static_cast<qint64>(current.toMap().size());
                else if (type == QMetaType::QVariantHash)
                    current = static_cast<qint64>(current.toHash().size());
                else if (type == QMetaType::QStringList)
                    current = static_cast<qint64>(current.toStringList().size());
                else if (type == QMetaType::QString)
                    current = static_cast<qint64>(current.toString().size());
                else
                    current = QVariant();
            }
            else if (type == QMetaType::QVariantMap)
                current = static_cast<const QVariantMap*>(current.constData())->value(key);
            else if (type == QMetaType::QVariantHash)
                current = static_cast<const QVariantHash*>(current.constData())->value(key);
            else if (type == QMetaType::QVariantList)
            {
                bool ok = false;
                const qsizetype index = key.toLongLong(&ok);
                const QVariantList* list = static_cast<const QVariantList*>(current.constData());
                current = ok && index >= 0 && index < list->size() ? list->at(index) : QVariant();
            }
            else
                current = QVariant();
        }
        return current;
    }

    QVariant Evaluate(const ValueExpr& expr) const
    {
        if (expr.isConstant)
            return expr.constant;
        QVariant value = Lookup(expr.path);
        for (const FilterCall& call : expr.filters)
        {
            const TemplateFilters* filters = engine.mFilterByName.value(call.name);
            if (!filters)
            {
                XErrorHandlerDebugAssertMessage("TemplateEngine unknown filter %@", call.name);
                continue;
            }
            value = filters->filterInvoked(call.name, call.arguments, value);
        }
        return value;
    }

    bool Test(const Condition& condition) const
    {
        switch (condition.kind)
        {
        case Condition::Kind::Value:
            return TemplateEngine::IsTrue(Evaluate(condition.left));
        case Condition::Kind::Not:
            return !Test(*condition.a);
        case Condition::Kind::And:
            return Test(*condition.a) && Test(*condition.b);
        case Condition::Kind::Or:
            return Test(*condition.a) || Test(*condition.b);
        case Condition::Kind::Compare:
            break;
        }
        const QVariant left = Evaluate(condition.left);
        const QVariant right = Evaluate(condition.right);
        const std::optional<double> a = NumberOf(left);
        const std::optional<double> b = NumberOf(right);
        const QString& op = condition.op;
        if (a && b)
        {
            if (op == QLatin1String("=="))
                return *a == *b;
            if (op == QLatin1String("!="))
                return *a != *b;
            if (op == QLatin1String(">"))
                return *a > *b;
            if (op == QLatin1String("<"))
                return *a < *b;
            if (op == QLatin1String(">="))
                return *a >= *b;
            return *a <= *b;
        }
        // Texts compare for equality only; a missing value equals nothing.
        const bool equal = left.isValid() && right.isValid() && TemplateEngine::TextOf(left) == TemplateEngine::TextOf(right);
        if (op == QLatin1String("=="))
            return equal;
        if (op == QLatin1String("!="))
            return !equal;
        return false;
    }

    void Render(const std::vector<TemplateEngine::Node>& nodes)
    {
        for (const TemplateEngine::Node& node : nodes)
        {
            switch (node.kind)
            {
            case TemplateEngine::Node::Kind::Text:
                out += node.text;
                break;
            case TemplateEngine::Node::Kind::Insert:
                out += TemplateEngine::TextOf(Evaluate(node.value));
                break;
            case TemplateEngine::Node::Kind::If:
                Render(Test(*node.condition) ? node.body : node.otherwise);
                break;
            case TemplateEngine::Node::Kind::For:
            {
                const QVariant items = Evaluate(node.value);
                QVariantList list;
                if (items.typeId() == QMetaType::QVariantList)
                    list = items.toList();
                else if (items.typeId() == QMetaType::QStringList)
                    for (const QString& text : items.toStringList())
                        list << text;
                if (list.isEmpty())
                {
                    Render(node.otherwise);
                    break;
                }
                for (const QVariant& item : list)
                {
                    scope.emplace_back(node.loopVariable, item);
                    Render(node.body);
                    scope.pop_back();
                }
                break;
            }
            }
        }
    }
};

TemplateEngine::TemplateEngine() = default;
TemplateEngine::~TemplateEngine() = default;

TemplateEngine& TemplateEngine::sharedDetailViewTemplateEngine()
{
    static std::once_flag once;
    static TemplateEngine* engine = nullptr;
    std::call_once(once, [] {
        engine = new TemplateEngine;
        engine->loadFilters(std::make_shared<MyTemplateFilters>());
    });
    return *engine;
}

void TemplateEngine::loadFilters(std::shared_ptr<const TemplateFilters> filters)
{
    for (const QString& name : filters->filters())
        mFilterByName.insert(name, filters.get());
    mFilters.push_back(std::move(filters));
}

bool TemplateEngine::IsTrue(const QVariant& value)
{
    if (!value.isValid() || IsNullMarker(value))
        return false;
    switch (value.typeId())
    {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString:
        return !static_cast<const QString*>(value.constData())->isEmpty();
    case QMetaType::QVariantList:
        return !static_cast<const QVariantList*>(value.constData())->isEmpty();
    case QMetaType::QVariantMap:
        return !static_cast<const QVariantMap*>(value.constData())->isEmpty();
    case QMetaType::QVariantHash:
        return !static_cast<const QVariantHash*>(value.constData())->isEmpty();
    case QMetaType::QStringList:
        return !static_cast<const QStringList*>(value.constData())->isEmpty();
    case QMetaType::QByteArray:
        return !static_cast<const QByteArray*>(value.constData())->isEmpty();
    default:
        break;
    }
    if (IsNumberType(value))
        return value.toDouble() != 0;
    return true;
}

QString TemplateEngine::TextOf(const QVariant& value)
{
    if (!value.isValid() || IsNullMarker(value))
        return QString();
    if (value.typeId() == QMetaType::QString)
        return *static_cast<const QString*>(value.constData());
    if (IsNumberType(value) || value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QVariantMap)
        return QVDescribeValue(value);
    return QString();
}

std::shared_ptr<const TemplateEngine::Parsed> TemplateEngine::Parse(const QString& templateText)
{
    if (auto it = mCache.constFind(templateText); it != mCache.constEnd())
        return it.value();

    static const QRegularExpression marker(QStringLiteral("\\{\\{(.*?)\\}\\}|\\{%(.*?)%\\}"));
    auto parsed = std::make_shared<Parsed>();

    // The open blocks, innermost last, each with the branch it is filling.
    struct Open
    {
        Node* node;
        bool inOtherwise;
    };
    std::vector<Open> open;
    auto target = [&]() -> std::vector<Node>& {
        if (open.empty())
            return parsed->nodes;
        return open.back().inOtherwise ? open.back().node->otherwise : open.back().node->body;
    };
    auto addText = [&](const QString& text) {
        if (text.isEmpty())
            return;
        std::vector<Node>& nodes = target();
        if (!nodes.empty() && nodes.back().kind == Node::Kind::Text)
            nodes.back().text += text;
        else
        {
            Node node;
            node.text = text;
            nodes.push_back(std::move(node));
        }
    };
    auto malformed = [&](const QString& tag) {
        XErrorHandlerDebugAssertMessage("TemplateEngine malformed template at %@", tag);
    };

    qsizetype at = 0;
    for (auto matches = marker.globalMatch(templateText); matches.hasNext();)
    {
        const QRegularExpressionMatch match = matches.next();
        addText(templateText.mid(at, match.capturedStart() - at));
        at = match.capturedEnd();
        if (match.capturedStart(1) >= 0)
        {
            Node node;
            node.kind = Node::Kind::Insert;
            node.value = ParseValue(match.captured(1));
            target().push_back(std::move(node));
            continue;
        }
        const QString tag = match.captured(2).trimmed();
        const QStringList words = ConditionWords(tag);
        const QString first = words.value(0);
        if (first == QLatin1String("if"))
        {
            bool ok = false;
            ConditionParser parser(words.mid(1));
            std::shared_ptr<Condition> condition = parser.Parse(&ok);
            if (!ok)
                malformed(match.captured(0));
            Node node;
            node.kind = Node::Kind::If;
            node.condition = std::move(condition);
            std::vector<Node>& nodes = target();
            nodes.push_back(std::move(node));
            open.push_back({&nodes.back(), false});
        }
        else if (first == QLatin1String("for") && words.size() == 4 && words[2] == QLatin1String("in"))
        {
            Node node;
            node.kind = Node::Kind::For;
            node.loopVariable = words[1];
            node.value = ParseValue(words[3]);
            std::vector<Node>& nodes = target();
            nodes.push_back(std::move(node));
            open.push_back({&nodes.back(), false});
        }
        else if (first == QLatin1String("else") && words.size() == 1 && !open.empty() && !open.back().inOtherwise)
            open.back().inOtherwise = true;
        else if ((first == QLatin1String("/if") && !open.empty() && open.back().node->kind == Node::Kind::If) ||
                 (first == QLatin1String("/for") && !open.empty() && open.back().node->kind == Node::Kind::For))
            open.pop_back();
        else
            malformed(match.captured(0));
    }
    addText(templateText.mid(at));
    if (!open.empty())
        malformed(QStringLiteral("the end (a block is not closed)"));

    mCache.insert(templateText, parsed);
    return parsed;
}

QString TemplateEngine::processTemplate(const QString& templateText, const QVariantMap& variables)
{
    const std::shared_ptr<const Parsed> parsed = Parse(templateText);
    TemplateRenderer renderer{*this, variables, {}, {}};
    renderer.out.reserve(templateText.size() * 2);
    renderer.Render(parsed->nodes);
    return renderer.out;
}
