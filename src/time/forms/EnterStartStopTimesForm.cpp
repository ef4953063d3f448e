/*
 * Builds the start/stop dialog: five rows of start, stop, elapsed and decimal-hours edits, a
 * totals row and the buttons. Each edit gets tag 1 and its data field name, so EditStartStopTimes
 * can bind all of them at once to a TimeDtlSource over the data module's detail record.
 * EditStartStopTimes opens the detail, binds and runs the dialog modally. OK commits typing and
 * copies TotalHours into ResultTotalHours, while Cancel, Escape and the close box all leave it at
 * 0.
 */
#include "time/forms/EnterStartStopTimesForm.h"

#include "platform/ui/DataBinding.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/SendKeys.h"
#include "time/TimeDM.h"
#include "time/forms/TimeLogSources.h"
#include "platform/ui/LinkHeader.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The first pair has no number: ("StartTime", 1) gives "StartTime", ("StartTime", 3) gives
// "StartTime3"; the edit's name adds "Edit".
QString pairName(const char *base, int pair)
{
    return pair <= 1 ? QString::fromLatin1(base) : QString::fromLatin1(base) + QString::number(pair);
}

// Tag 1 marks the edit for SetDataSourceByTag, and the data field names what it shows; read-only
// edits take no focus, so Tab moves only through start and stop times, and a light blue base marks
// them as computed.
QLineEdit *timeEdit(QWidget *parent, const QString &field, const QString &name, bool readOnly)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    ui::setTag(e, 1);
    ui::setDataField(e, field);
    if (readOnly) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        QPalette pal = e->palette();
        pal.setColor(QPalette::Base, QColor(197, 220, 245));
        e->setPalette(pal);
    }
    return e;
}

} // namespace

TEnterStartStopTimesForm::TEnterStartStopTimesForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EnterStartStopTimesForm"));
    setWindowTitle(QStringLiteral("Start/Stop Times"));
    ui::setHelpContext(this, HelpContext);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Started On\n(HH:MM)"), this), 0, 1, Qt::AlignCenter);
    grid->addWidget(new QLabel(QStringLiteral("Stopped On\n(HH:MM)"), this), 0, 2, Qt::AlignCenter);
    grid->addWidget(new QLabel(QStringLiteral("Elapsed Time\n(HH:MM)"), this), 0, 3, Qt::AlignCenter);
    grid->addWidget(new QLabel(QStringLiteral("Elapsed Time\n(In Decimals)"), this), 0, 4, Qt::AlignCenter);
    // Pairs sit on grid rows 1 to 5 under the headers on row 0; totals go on row 6 and the buttons
    // on row 7 across all five columns.
    for (int p = 1; p <= 5; ++p) {
        auto *start = timeEdit(this, pairName("StartTime", p), pairName("StartTime", p) + QStringLiteral("Edit"), false);
        auto *end = timeEdit(this, pairName("EndTime", p), pairName("EndTime", p) + QStringLiteral("Edit"), false);
        // Typed freely, so that a time on a 12-hour clock keeps its AM or PM
        // (a fixed "__:__" would drop it) and can be emptied.
        auto *duration = timeEdit(this, pairName("Duration", p), pairName("Duration", p) + QStringLiteral("Edit"), true);
        auto *hours = timeEdit(this, pairName("NoHours", p), pairName("NoHours", p) + QStringLiteral("Edit"), true);
        StartEdits << start;
        EndEdits << end;
        DurationEdits << duration;
        HoursEdits << hours;
        grid->addWidget(start, p, 1);
        grid->addWidget(end, p, 2);
        grid->addWidget(duration, p, 3);
        grid->addWidget(hours, p, 4);
    }
    TotalDurationEdit = timeEdit(this, QStringLiteral("TotalDuration"), QStringLiteral("TotalDurationEdit"), true);
    TotalHoursEdit = timeEdit(this, QStringLiteral("TotalHours"), QStringLiteral("TotalHoursEdit"), true);
    grid->addWidget(new QLabel(QStringLiteral("Total:"), this), 6, 2, Qt::AlignRight);
    grid->addWidget(TotalDurationEdit, 6, 3);
    grid->addWidget(TotalHoursEdit, 6, 4);

    OkBtn = new QPushButton(QStringLiteral("&OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    HTMLabel1 = new ui::LinkLabel(QStringLiteral("<a href=\"help\">More Information</a>"), this);
    HTMLabel1->setObjectName(QStringLiteral("HTMLabel1"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(HTMLabel1);
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    grid->addLayout(buttons, 7, 0, 1, 5);

    connect(OkBtn, &QPushButton::clicked, this, &TEnterStartStopTimesForm::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TEnterStartStopTimesForm::CancelBtnClick);
    // The link sends F1 as if pressed, so help opens through the help context set above.
    connect(HTMLabel1, &QLabel::linkActivated, this, [] { SendKey(vk::F1); });
}

void TEnterStartStopTimesForm::EditStartStopTimes(TTimeDM &dm)
{
    m_dm = &dm;
    // Reset first so a dialog closed without OK reports 0.
    ResultTotalHours = 0;
    // The detail is opened before binding, so the source shows the pairs as they stand now.
    dm.openStartStopTimes();
    m_source = new TimeDtlSource(dm, this);
    SetDataSourceByTag(this, m_source, 1);
    ui::execModal(this);
}

void TEnterStartStopTimesForm::OkBtnClick()
{
    // A time still being typed counts; one the field refused keeps the focus.
    if (!ui::commitTyping(this))
        return;
    // Without a bound data module the result is 0.
    ResultTotalHours = m_dm ? m_dm->timeDtl().real(QStringLiteral("TotalHours")) : 0;
    accept();
}

void TEnterStartStopTimesForm::CancelBtnClick()
{
    ResultTotalHours = 0;
    // Calls the base reject directly, since this class's reject calls CancelBtnClick and would
    // loop.
    QDialog::reject();
}

void TEnterStartStopTimesForm::reject()
{
    // Escape and the close box cancel as the button does.
    CancelBtnClick();
}
