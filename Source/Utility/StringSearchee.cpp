#include "Utility/StringSearchee.h"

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

QStringList StringSearchee::PlainTexts() const
{
    QStringList texts;
    for (const Element& element : mElements)
        if (element.kind == ElementKind::Plain)
            texts.append(element.text);
    return texts;
}
