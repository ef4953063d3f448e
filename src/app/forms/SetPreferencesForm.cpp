/*
 * Shows three preference switches, each in its own box with a bold explanation, loaded from the
 * settings when built. OK writes each switch back as its flag and its Yes/No text and passes the
 * outlook-bar choice to showOutlookBar when one is set. Cancel, Esc and the close box all ask
 * before discarding, and m_closing keeps the question from coming back once the dialog has decided
 * to close.
 */
#include "app/forms/SetPreferencesForm.h"

#include "app/KVAcctSettings.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/Messages.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Builds one group box holding the check box and its wrapped explanation, adds it to the layout
// and returns the check box for the caller to keep.
QCheckBox *preference(QWidget *owner, QVBoxLayout *layout, const char *name, const QString &caption,
                      const QString &explanation)
{
    auto *group = new QGroupBox(owner);
    auto *box = new QVBoxLayout(group);
    auto *check = new QCheckBox(caption, group);
    check->setObjectName(QLatin1String(name));
    auto *text = new QLabel(explanation, group);
    text->setWordWrap(true);
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    text->setFont(font);
    box->addWidget(check);
    box->addWidget(text);
    layout->addWidget(group);
    return check;
}

} // namespace

TSetPreferencesForm::TSetPreferencesForm(KVAcctSettings &settings, QWidget *parent)
    : QDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("SetPreferencesForm"));
    setWindowTitle(QStringLiteral("User Preferences"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    ui::setHelpContext(this, HelpContext);

    auto *layout = new QVBoxLayout(this);
    UseDateMaskCheckBox = preference(
        this, layout, "UseDateMaskCheckBox", QStringLiteral("Use &Date Masks"),
        QStringLiteral("When checked, you type only the digits of a date, without the separators. "
                       "When unchecked, the separators have to be typed as well."));
    DefaultEmpIdCheckBox = preference(
        this, layout, "DefaultEmpIdCheckBox", QStringLiteral("Employee &Login at Startup"),
        QStringLiteral("Logging in as a particular employee when the program starts saves choosing the employee "
                       "for every time entry. A company with only one employee always uses that employee."));
    OutlookBarCheckBox = preference(
        this, layout, "OutlookBarCheckBox", QStringLiteral("Use Outlook &Bar"),
        QStringLiteral("On an 800 x 600 screen the Outlook Bar is better left off, to give the views more room. "
                       "The \"Outlook Bar\" item of the View menu switches it on and off for a try."));

    OkBtn = new QPushButton(QStringLiteral("&OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    // A fixed-size constraint makes the dialog take the size its contents need and keeps it from
    // being resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(OkBtn, &QPushButton::clicked, this, &TSetPreferencesForm::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TSetPreferencesForm::CancelBtnClick);

    // FormCreate.
    UseDateMaskCheckBox->setChecked(m_settings.DateMask);
    DefaultEmpIdCheckBox->setChecked(m_settings.DefaultEmpId);
    OutlookBarCheckBox->setChecked(m_settings.OutlookBar);
}

void TSetPreferencesForm::OkBtnClick()
{
    m_settings.DateMask = UseDateMaskCheckBox->isChecked();
    // Each text is derived from the flag just stored, so the two agree after OK.
    m_settings.DateMaskText = KVAcctSettings::yesNo(m_settings.DateMask);
    m_settings.DefaultEmpId = DefaultEmpIdCheckBox->isChecked();
    m_settings.DefaultEmpIdText = KVAcctSettings::yesNo(m_settings.DefaultEmpId);
    m_settings.OutlookBar = OutlookBarCheckBox->isChecked();
    m_settings.OutlookBarText = KVAcctSettings::yesNo(m_settings.OutlookBar);
    // Without a callback the choice is only stored in the settings.
    if (showOutlookBar)
        showOutlookBar(m_settings.OutlookBar);
    // Set before accept so that a reject arriving afterwards does not ask the discard question.
    m_closing = true;
    accept();
}

void TSetPreferencesForm::CancelBtnClick()
{
    // No is the default answer; declining leaves the dialog open with its edits.
    if (!ui::Messages::confirm(QStringLiteral("Discard Changes?"), QMessageBox::No))
        return;
    m_closing = true;
    // The base reject is called directly: with m_closing now set, the override would do nothing
    // and the dialog would stay open.
    QDialog::reject();
}

void TSetPreferencesForm::reject()
{
    // Esc and the close box go the way of the Cancel button.
    if (!m_closing)
        CancelBtnClick();
}
