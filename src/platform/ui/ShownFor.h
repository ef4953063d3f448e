#pragma once

#include <QVariantList>

namespace ui {

// What a view last read its rows for (its dates, a client picked): a date or
// a pick entered as it was, a click into the field and out again, reads
// nothing again. Kept by the read itself, so that every way a view reloads
// (a date stepped, a Refresh) counts.
class ShownFor
{
public:
    void read(const QVariantList &criteria)
    {
        m_criteria = criteria;
        m_read = true;
    }
    bool differs(const QVariantList &criteria) const { return !m_read || criteria != m_criteria; }

private:
    QVariantList m_criteria;
    bool m_read = false;
};

} // namespace ui
