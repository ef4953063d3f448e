#pragma once

#include "platform/db/Record.h"

#include <QString>
#include <QVector>

// The fixed words of an invoice: each label's number, its name on the
// invoice picture and its English text.
struct TInvoiceLabelDef
{
    int LabelId;
    QString Label;
    QString LabelDescr;
};

// Labels 1 to 21 and 23 (22 is not used), in label order.
const QVector<TInvoiceLabelDef> &invoiceLabelDefs();
// "English" ... "Spanish" for 1 to 7; empty for any other number.
QString languageName(int languageId);

// The phrase template shipped with the program: every label of
// invoiceLabelDefs() in each of the seven languages, as `LanTempl` rows
// (without ID), by language and label. Throws AppError when the template
// cannot be read or lacks a caption.
RecordSet shippedLanguageTemplate();
