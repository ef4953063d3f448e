#pragma once

#include "app/KVAcctCaches.h"
#include "platform/print/PrintObject.h"

#include <QWidget>

class QLabel;

// A hidden host for the two-page test of the invoice page set-up: heading
// texts, sample texts, a box and two rules at fixed positions in inches,
// in the company's invoice font, so that the user can see on paper where
// the printer puts an invoice's elements.
class TTestXPosForm : public QWidget
{
    Q_OBJECT
public:
    // The invoice font and the company's invoice label texts.
    TTestXPosForm(const QString &invoiceFontName, const TLanguageMem &labels, QWidget *owner = nullptr);

    TPrintObject prn;
    QLabel *FontLbl;
    QLabel *BodyFontLbl;

    // Records the test and opens the preview, from which the user prints.
    Q_INVOKABLE void PrintTestInvoice();

    // The company's text for an invoice label, else the built-in one.
    QString LabelText(int labelId, const QString &builtIn) const;

private:
    void printPage(const QString &font);

    TLanguageMem m_labels;
};
