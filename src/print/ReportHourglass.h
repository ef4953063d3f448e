#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

// The hourglass of a code-drawn report run, without reaching for widgets:
// shown while the pages are laid out, taken down before the preview opens.
class TReportHourglass
{
public:
    TReportHourglass()
    {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TReportHourglass() { restore(); }
    TReportHourglass(const TReportHourglass &) = delete;
    TReportHourglass &operator=(const TReportHourglass &) = delete;

    void restore()
    {
        if (m_active && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QGuiApplication::restoreOverrideCursor();
        m_active = false;
    }

private:
    bool m_active = true;
};
