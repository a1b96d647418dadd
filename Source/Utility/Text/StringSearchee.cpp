#include "Utility/Text/StringSearchee.h"

void StringSearchee::Append(ElementKind kind, const QString& text)
{
    if (!text.isEmpty())
        mElements.push_back({kind, text});
}

void StringSearchee::Add(const QString& text)
{
    Append(ElementKind::Plain, text);
}

void StringSearchee::AddUID(const QString& uid)
{
    Append(ElementKind::UID, uid);
}

void StringSearchee::AddAction(const QString& identity)
{
    if (identity != QLatin1String("0"))
        Append(ElementKind::Action, identity);
}

void StringSearchee::AddNote(const QString& note)
{
    Append(ElementKind::Note, note);
}

void StringSearchee::AddGroup(const QString& group)
{
    Append(ElementKind::Group, group);
}

void StringSearchee::AddApplication(const QString& application)
{
    Append(ElementKind::Application, application);
}

void StringSearchee::AddName(const QString& name)
{
    Append(ElementKind::Name, name);
}

void StringSearchee::AddSize(int64_t size)
{
    Append(ElementKind::Size, QString::number(size));
}

void StringSearchee::AddCreated(double time, double age)
{
    Append(ElementKind::Created, QStringLiteral("%1 %2").arg(time, 0, 'f', 0).arg(age, 0, 'f', 0));
}

void StringSearchee::AddModified(double time, double age)
{
    Append(ElementKind::Modified, QStringLiteral("%1 %2").arg(time, 0, 'f', 0).arg(age, 0, 'f', 0));
}

void StringSearchee::AddUsed(double time, double age)
{
    Append(ElementKind::Used, QStringLiteral("%1 %2").arg(time, 0, 'f', 0).arg(age, 0, 'f', 0));
}

void StringSearchee::AddEnabled(bool enabled)
{
    Append(ElementKind::Enabled, enabled ? QStringLiteral("enabled") : QStringLiteral("disabled"));
}

QStringList StringSearchee::PlainTexts() const
{
    QStringList texts;
    for (const Element& element : mElements)
        if (element.kind == ElementKind::Plain)
            texts.append(element.text);
    return texts;
}
