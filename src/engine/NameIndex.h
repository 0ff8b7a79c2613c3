#pragma once
#include <QHash>
#include <QString>

namespace bx::engine {

// Field and parameter names, found without regard to case; of two names
// alike but for case the first added is the one found. Names are looked up
// once a row or once a record, so a name spelt as the first of its kind was
// added is found without folding its case.
class NameIndex
{
public:
    void add(const QString &name, int index)
    {
        const QString folded = name.toCaseFolded();
        if (m_byFoldedName.contains(folded))
            return;
        m_byFoldedName.insert(folded, index);
        m_bySpelling.insert(name, index);
    }

    // -1 when there is no such name.
    int indexOf(const QString &name) const
    {
        const auto spelt = m_bySpelling.constFind(name);
        if (spelt != m_bySpelling.constEnd())
            return *spelt;
        return m_byFoldedName.value(name.toCaseFolded(), -1);
    }

private:
    QHash<QString, int> m_bySpelling;
    QHash<QString, int> m_byFoldedName;
};

} // namespace bx::engine
