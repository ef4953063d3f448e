/*
 * Builds the "Clients Statements" dialog, which takes an aging date and a clearable client and
 * prints statements through its own print object. The constructor labels the main button "&Print",
 * keeps three hidden labels whose fonts carry the heading and body fonts, and sets up the print
 * object in portrait. PrintStatements copies those fonts into a TArStatements and hands over the
 * print object together with the cutoff date and the client. The main button prints and then
 * closes the dialog, which deletes it.
 */
#include "billing/forms/PrintArStatementsForm.h"

#include "billing/ArStatements.h"

#include <QLabel>
#include <QPushButton>

TPrintArStatementsForm::TPrintArStatementsForm(const ArContext &context)
    : TPrintArDialog(context, QStringLiteral("Clients Statements"), 62060, QStringLiteral("&Print"))
{
    AgingDateEdit = addDate(QStringLiteral("Aging Date:"), QStringLiteral("AgingDateEdit"),
                            QStringLiteral("CutoffDateBtn"), QStringLiteral("CutoffDate"));
    CltIDCombo = addClients(true);
    // Both pointers refer to the same button.
    PrintBtn = ViewBtn;
    setParam(QStringLiteral("CutoffDate"), QDate::currentDate());

    // The labels are never shown. They only hold fonts, which PrintStatements reads back by family
    // and point size.
    const auto hidden = [this](const char *name, const QFont &font) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setFont(font);
        l->hide();
        return l;
    };
    LogoImage = hidden("LogoImage", font());
    FontLbl = hidden("FontLbl", QFont(QStringLiteral("Arial")));
    QFont body(QStringLiteral("Arial"));
    body.setPointSize(10);
    BodyFontLbl = hidden("BodyFontLbl", body);

    // Set before bindControls, together with the title.
    prn.SetReportFormDefaults(poPortrait, false);
    // Named from its title, as every printout is: a PDF of it is offered
    // as "Clients Statements.pdf".
    prn.Title = windowTitle();
    bindControls();
}

void TPrintArStatementsForm::PrintStatements()
{
    TArStatements statements(m_ctx);
    statements.FontName = FontLbl->font().family();
    statements.BodyFontName = BodyFontLbl->font().family();
    statements.BodyFontSize = BodyFontLbl->font().pointSize();
    statements.PrintStatements(prn, dateParam(QStringLiteral("CutoffDate")), clientParam());
}

void TPrintArStatementsForm::ViewBtnClick()
{
    PrintStatements();
    // Closing deletes the dialog, and prn goes with it, so this has to stay the last step.
    close();
}
