// Stand-in: the macro search language. This keeps the searchable record of one macro, group or
// action as the elements added to it, in order, so that the model can fill it; matching it
// against a search belongs to the search language.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class StringSearchee
{
public:
    enum class ElementKind
    {
        Plain,
        UID,
        Action,
        Note,
        Group,
        Application,
        Name,
        Size,
        Created,
        Modified,
        Used,
        Enabled,
    };
    struct Element
    {
        ElementKind kind;
        QString text;
        bool operator==(const Element& other) const { return kind == other.kind && text == other.text; }
    };

    // Empty texts add nothing.
    void Add(const QString& text);
    void AddUID(const QString& uid);
    // An action's identity in decimal; "" and "0" add nothing.
    void AddAction(const QString& identity);
    void AddNote(const QString& note);
    void AddGroup(const QString& group);
    void AddApplication(const QString& application);
    void SetGloballyActive() { mGloballyActive = true; }
    // A macro's own facts; times are seconds since 1 January 2001 with their age in seconds,
    // kept as text until the search language reads them.
    void AddName(const QString& name);
    void AddSize(int64_t size);
    void AddCreated(double time, double age);
    void AddModified(double time, double age);
    void AddUsed(double time, double age);
    void AddEnabled(bool enabled);

    const std::vector<Element>& Elements() const { return mElements; }
    // The texts of the plain elements, in order.
    QStringList PlainTexts() const;
    bool GloballyActive() const { return mGloballyActive; }

private:
    void Append(ElementKind kind, const QString& text);

    std::vector<Element> mElements;
    bool mGloballyActive = false;
};
