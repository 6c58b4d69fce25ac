/*
 * Finds columns by name without regard to case, and sets values, adding a column at the end when
 * the name is new.
 */
#include "data/DbRecord.h"

int TDbRecord::indexOf(const QString &name) const
{
    for (int i = 0; i < m_names.size(); ++i) {
        // The first match wins: of two names that differ only in case, the earlier one is found
        // and set.
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TDbRecord::setValue(const QString &name, const QVariant &value)
{
    const int index = indexOf(name);
    if (index >= 0) {
        m_values[index] = value;
        return;
    }
    m_names << name;
    m_values << value;
}
