/*
 * Draws a mock invoice as a fixed-size widget of plain labels, with the caption labels of a label
 * set placed among fixed sample content, and lets the user open each caption for editing.
 * ShowLanguage binds the form to a TSetupDM, fills each caption from its LanguageMem row by
 * LabelId, and runs the dialog modally. An event filter turns a mouse release on a caption into
 * InvoiceLblClick, which edits the row through TEditLanguageItemForm and refreshes the caption.
 * After each text change, arrangeLines re-spaces every line of the picture. OK saves the set;
 * Cancel, Escape and closing all go through CancelBtnClick, which asks before discarding changes.
 */
#include "setup/forms/SetInvoiceLanguageForm.h"

#include "app/PhraseTemplates.h"
#include "platform/core/DateEntry.h"
#include "platform/core/Formats.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "setup/SetupDM.h"
#include "setup/forms/EditLanguageItemForm.h"
#include "setup/forms/SetupFormKit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Style sheets for captions: blue before a caption is clicked, green after.
const char *const blue = "color: blue;";
const char *const green = "color: green;";

// Where each label sits on the picture (label id, left, top).
struct Place
{
    int labelId;
    int x;
    int y;
};
// Each entry places the caption whose LabelId matches; a definition whose id has no entry here
// gets no caption on the picture.
const Place places[] = {
    {1, 470, 20},   {2, 400, 110},  {3, 400, 130}, {4, 400, 150}, {5, 20, 130},  {6, 20, 190},
    {7, 20, 290},   {8, 300, 290},  {9, 20, 330},  {10, 110, 330}, {11, 380, 330}, {12, 450, 330},
    {13, 530, 330}, {14, 20, 360},  {15, 20, 420}, {16, 20, 480},  {17, 20, 540},  {18, 380, 600},
    {19, 380, 620}, {20, 380, 650}, {21, 20, 700}, {23, 20, 720},
};

// The fixed sample content around the labels (text, left, top); a figure
// (in hundredths) and a date are shown as the region writes them, as on
// every real invoice.
struct Sample
{
    const char *text;
    int x;
    int y;
    qint64 hundredths = -1;
    int dayOfJanuary2008 = 0;
};
// Builds an amount entry with no text and day 0, so shownSample formats it as money.
Sample figure(qint64 hundredths, int x, int y)
{
    return {nullptr, x, y, hundredths};
}
Sample sampleDate(int dayOfJanuary2008, int x, int y)
{
    return {nullptr, x, y, -1, dayOfJanuary2008};
}
// Text wins over a date, and a date over an amount. For example, figure(250, ...) is 250
// hundredths, passed to Money as raw value 25000 and written by FormatAmount.
QString shownSample(const Sample &s)
{
    if (s.text)
        return QString::fromUtf8(s.text);
    if (s.dayOfJanuary2008 > 0)
        return dateentry::toText(QDate(2008, 1, s.dayOfJanuary2008));
    return FormatAmount(Money::fromRaw(s.hundredths * 100));
}
// The amounts tie together as on an invoice. 2.50 at 100.00 gives 250.00. The line amounts 25000,
// 4500 and 12000 add to the 41500 below them, and with 1200 to 42700. The * and # at the foot
// match the marks on the Travel and licence lines.
const Sample samples[] = {
    {"SAMPLE COMPANY INC.", 20, 20}, {"100 Main Street", 20, 40}, {"Springfield, ST 12345", 20, 60},
    {"555-0100", 80, 130}, {"1001", 500, 110}, sampleDate(15, 500, 130), {"1", 500, 150},
    {"Sample Client Ltd.", 80, 190}, {"200 Market Street", 80, 210}, {"Springfield, ST 12345", 80, 230},
    {"Website Redesign", 80, 290}, {"PO-4711", 420, 290},
    sampleDate(15, 20, 380), {"Design meeting", 110, 380}, figure(250, 380, 380), figure(10000, 450, 380),
    figure(25000, 530, 380), sampleDate(16, 20, 440), {"Travel *", 110, 440}, figure(4500, 530, 440),
    sampleDate(17, 20, 500), {"Software licence #", 110, 500}, figure(12000, 530, 500),
    {"Thank you for your business", 20, 560}, figure(41500, 530, 600), figure(1200, 530, 620), figure(42700, 530, 650),
    {"*", 5, 700}, {"#", 5, 720},
};

} // namespace

TSetInvoiceLanguageForm::TSetInvoiceLanguageForm(QWidget *parent) : QDialog(parent)
{
    setupforms::dressDialog(this, QStringLiteral("SetInvoiceLanguageForm"), QStringLiteral("Invoice Language Setup"),
                            HelpContext);
    // Created without a parent; setWidget below hands ownership to the scroll area.
    auto *picture = new QWidget;
    m_picture = picture;
    picture->setObjectName(QStringLiteral("InvoicePicture"));
    picture->setFixedSize(640, 760);
    picture->setAutoFillBackground(true);
    // Sample labels are direct children of the picture, like the captions, so arrangeLines spaces
    // both; only captions go into m_labels.
    for (const Sample &s : samples) {
        auto *l = new QLabel(shownSample(s), picture);
        l->setTextFormat(Qt::PlainText);
        l->move(s.x, s.y);
    }
    for (const Place &p : places) {
        // The outer loop over places keeps the on-picture order. Each caption starts with its
        // definition's LabelDescr and takes the definition's Label as object name, which the
        // lookups by name rely on.
        for (const TInvoiceLabelDef &def : invoiceLabelDefs()) {
            if (def.LabelId != p.labelId)
                continue;
            auto *l = new QLabel(def.LabelDescr, picture);
            // The user's own words, shown as typed.
            l->setTextFormat(Qt::PlainText);
            l->setObjectName(def.Label);
            l->setStyleSheet(QString::fromLatin1(blue));
            l->setCursor(Qt::PointingHandCursor);
            l->move(p.x, p.y);
            // The dialog filters the caption's events, which is how a click reaches
            // InvoiceLblClick.
            l->installEventFilter(this);
            m_labels << l;
        }
    }
    InvoiceScrollBox = new QScrollArea(this);
    InvoiceScrollBox->setObjectName(QStringLiteral("InvoiceScrollBox"));
    InvoiceScrollBox->setWidget(picture);
    HintPanel = new QLabel(QStringLiteral("Click each BLUE Item to enter your Translation"), this);
    HintPanel->setObjectName(QStringLiteral("HintPanel"));
    OkBtn = setupforms::button(this, QStringLiteral("OkBtn"), QStringLiteral("&OK"));
    CancelBtn = setupforms::button(this, QStringLiteral("CancelBtn"), QStringLiteral("&Cancel"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(HintPanel);
    layout->addWidget(InvoiceScrollBox);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    resize(690, 600);
    connect(OkBtn, &QPushButton::clicked, this, &TSetInvoiceLanguageForm::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TSetInvoiceLanguageForm::CancelBtnClick);
}

QLabel *TSetInvoiceLanguageForm::invoiceLabel(const QString &name) const
{
    // Linear search over the captions by object name; with duplicate names the first one placed is
    // returned.
    for (QLabel *l : m_labels) {
        if (l->objectName() == name)
            return l;
    }
    return nullptr;
}

void TSetInvoiceLanguageForm::showCaption(QLabel *label)
{
    // Looks the row up by the caption's name and re-reads its Caption. A caption with no row keeps
    // its text, but the lines are re-spaced either way.
    const int row = m_setup->LanguageMem.locate({QStringLiteral("Label")}, {label->objectName()});
    if (row >= 0) {
        label->setText(m_setup->LanguageMem.at(row).text(QStringLiteral("Caption")));
        label->adjustSize();
    }
    arrangeLines();
}

void TSetInvoiceLanguageForm::arrangeLines()
{
    constexpr int gap = 8;
    constexpr int margin = 5;
    QMap<int, QList<QLabel *>> lines;
    // Every direct child label is grouped by its top, so labels share a line only when their y is
    // equal; QMap keeps the lines in top-to-bottom order.
    for (QLabel *l : m_picture->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
        l->adjustSize(); // as wide as its text, also before the picture is first shown
        lines[l->y()] << l;
    }
    int right = 0;
    for (QList<QLabel *> &line : lines) {
        std::sort(line.begin(), line.end(), [](QLabel *a, QLabel *b) { return a->x() < b->x(); });
        for (int i = 1; i < line.size(); ++i) {
            QLabel *before = line[i - 1];
            QLabel *item = line[i];
            // Pairs are checked left to right with an 8-pixel gap. A label pushed right becomes
            // the before of the next pair, so pushes cascade along the line.
            if (before->geometry().right() + gap <= item->x())
                continue;
            // Only a caption moves left, and no further than 8 pixels past the label two back, or
            // to the 5-pixel margin. For example, a 300-pixel caption at 20 before a value at 110
            // goes to max(5, 110-8-300) = 5 and ends at 304. The value is then pushed to 312.
            if (m_labels.contains(before)) {
                const int leftmost = i >= 2 ? line[i - 2]->geometry().right() + gap : margin;
                before->move(qMax(leftmost, item->x() - gap - before->width()), before->y());
            }
            if (before->geometry().right() + gap > item->x())
                item->move(before->geometry().right() + gap, item->y());
        }
        for (QLabel *l : std::as_const(line))
            right = qMax(right, l->geometry().right());
    }
    // The picture grows past 640 pixels when the rightmost label ends beyond 620, keeping a
    // 20-pixel right edge.
    m_picture->setFixedWidth(qMax(640, right + 20));
    // The dialog shows the picture's whole width.
    InvoiceScrollBox->setMinimumWidth(m_picture->width() + 2 * InvoiceScrollBox->frameWidth()
                                      + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
}

bool TSetInvoiceLanguageForm::ShowLanguage(int languageNo, TSetupDM &setup)
{
    m_setup = &setup;
    QString name = languageName(languageNo);
    if (name.isEmpty())
        name = QStringLiteral("User Defined");
    // When languageName gives an empty name, the title says User Defined.
    setWindowTitle(windowTitle() + QStringLiteral(" (") + name + QStringLiteral(")"));
    // Labels are matched to their rows by number here, by name on a click.
    for (const TInvoiceLabelDef &def : invoiceLabelDefs()) {
        QLabel *label = invoiceLabel(def.Label);
        // A caption whose definition has no row keeps its LabelDescr text.
        const int row = setup.LanguageMem.locate({QStringLiteral("LabelId")}, {def.LabelId});
        if (label && row >= 0) {
            label->setText(setup.LanguageMem.at(row).text(QStringLiteral("Caption")));
            label->adjustSize();
        }
    }
    arrangeLines();
    // Runs modally only after the captions and spacing are set; true only when the dialog was
    // accepted.
    return ui::execModal(this) == QDialog::Accepted;
}

void TSetInvoiceLanguageForm::InvoiceLblClick(QLabel *label)
{
    // Before ShowLanguage there is no set, so clicks do nothing.
    if (!m_setup)
        return;
    const int row = m_setup->LanguageMem.locate({QStringLiteral("Label")}, {label->objectName()});
    if (row < 0)
        return;
    {
        // The editor is scoped so it is destroyed before the caption is refreshed from the edited
        // row.
        TEditLanguageItemForm edit(this);
        edit.EditLabel(int(m_setup->LanguageMem.at(row).integer(QStringLiteral("LabelId"))), *m_setup);
    }
    showCaption(label);
    // Green marks a label the user has been to, changed or not.
    label->setStyleSheet(QString::fromLatin1(green));
}

bool TSetInvoiceLanguageForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        // Only mouse releases on registered captions are consumed; other events and widgets go on
        // to QDialog's handler.
        if (auto *label = qobject_cast<QLabel *>(watched); label && m_labels.contains(label)) {
            InvoiceLblClick(label);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TSetInvoiceLanguageForm::OkBtnClick()
{
    // The set is saved only when one is bound; accept follows either way.
    if (m_setup)
        m_setup->SaveInvoiceLabels();
    accept();
}

void TSetInvoiceLanguageForm::CancelBtnClick()
{
    // Only an edit (or another language chosen before) is worth asking about.
    const bool edited = m_setup && m_setup->InvoiceLabelsChanged();
    // No is the default answer; declining keeps the dialog open.
    if (edited && !ui::Messages::confirm(QStringLiteral("Discard Changes?"), QMessageBox::No))
        return;
    // Calls the base reject directly, since this class's reject would re-enter CancelBtnClick.
    QDialog::reject();
}

void TSetInvoiceLanguageForm::reject()
{
    // Escape and the window's close button call reject, so they get the same discard check as
    // Cancel.
    CancelBtnClick();
}
