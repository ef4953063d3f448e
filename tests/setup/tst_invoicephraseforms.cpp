/*
 * Tests the invoice-language screens against the company's stored label set (Language), the
 * per-language templates (LanTempl) and the in-memory set invoices print from (kv.LanguageMem).
 * TSelectInvoiceLanguageForm loads a language into a TSetupDM. Next opens TSetInvoiceLanguageForm
 * modally, and clicking one of its labels opens a nested TEditLanguageItemForm. A single
 * ScopedModalRunner callback answers both dialogs by checking the dialog's type. ScriptedMessages
 * records each message and answers the confirmations the test has queued.
 * TSetupLanguageTemplatesForm is tested separately through its grid.
 */
#include "Clicks.h"
#include "ScreenCheck.h"
#include "InstalledCompany.h"
#include "app/PhraseTemplates.h"
#include "billing/InvoiceLayout.h"
#include "platform/ui/ModalRunner.h"
#include "setup/SetupDM.h"
#include "setup/forms/EditLanguageItemForm.h"
#include "setup/forms/SelectInvoiceLanguageForm.h"
#include "setup/forms/SetInvoiceLanguageForm.h"
#include "setup/forms/SetupLanguageTemplatesForm.h"
#include "platform/core/RegionalSettings.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QScrollArea>
#include <QtTest>

using ui::ScriptedMessages;

namespace {

// Caption of a label in the company's stored set; empty when no row matches.
QString stored(InstalledCompany &c, int labelId)
{
    return c.scalar("SELECT Caption FROM Language WHERE LabelId = ?", {labelId}).toString();
}

// Reads the template table through CompanyDatabase, not through c.db().
QString templateCaption(InstalledCompany &c, int languageId, int labelId)
{
    return c.kv.CompanyDatabase.db()
        .scalar("SELECT Caption FROM LanTempl WHERE LanguageId = ? AND LabelId = ?", {languageId, labelId})
        .toString();
}

// Looks in the data module's in-memory set rather than the table, and returns empty when the label
// is absent (row < 0).
QString caption(TSetupDM &dm, int labelId)
{
    const int row = dm.LanguageMem.locate({"LabelId"}, {labelId});
    return row < 0 ? QString() : dm.LanguageMem.at(row).text("Caption");
}

// Stores the company's English set the way a first visit would.
void storeEnglishSet(InstalledCompany &c)
{
    // Language 1 is loaded and saved, so the Language table holds the English set before each test
    // changes it.
    TSetupDM dm(c.kv);
    dm.LoadInvoiceLabels(1);
    dm.SaveInvoiceLabels();
}

} // namespace

class TestInvoicePhraseForms : public QObject
{
    Q_OBJECT

private slots:
    // The picture's sample lines show their figures as the region writes
    // them, as every real invoice does: read at the places they are drawn.
    void sampleFiguresFollowTheRegion_data()
    {
        // The region's number and date formats are installed for the whole test through
        // ScopedRegionalSettings.
        QTest::addColumn<QLocale>("region");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("dates"); // the invoice's date, then the lines' dates
        QTest::newRow("French") << QLocale(QLocale::French, QLocale::France) << "2,50 100,00 250,00" << "427,00"
                                << "15-janv-2008 15-janv-2008 16-janv-2008 17-janv-2008";
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "2,50 100,00 250,00" << "427,00"
                                << "15-Jan-2008 15-Jan-2008 16-Jan-2008 17-Jan-2008";
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << "2.50 100.00 250.00"
                                 << "427.00" << "15-Jan-2008 15-Jan-2008 16-Jan-2008 17-Jan-2008";
    }
    // The sample invoice's figures and dates as the region writes them.
    void sampleFiguresFollowTheRegion()
    {
        QFETCH(QLocale, region);
        QFETCH(QString, line);
        QFETCH(QString, total);
        QFETCH(QString, dates);
        ScopedRegionalSettings scoped(RegionalSettings::fromLocale(region));
        TSetInvoiceLanguageForm picture;
        QWidget *page = picture.findChild<QWidget *>("InvoicePicture");
        QVERIFY(page);
        // Joins, left to right, the texts of the direct child labels whose top is exactly top and
        // whose left edge is at least fromLeft. The QMap keyed by x gives that order; for example,
        // the French row at 380 from x 300 gives "2,50 100,00 250,00".
        const auto textsAt = [&](int top, int fromLeft) {
            QMap<int, QString> byLeft;
            for (QLabel *l : page->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
                if (l->y() == top && l->x() >= fromLeft)
                    byLeft[l->x()] = l->text();
            return QStringList(byLeft.values()).join(' ');
        };
        QCOMPARE(textsAt(380, 300), line);
        QCOMPARE(textsAt(650, 500), total);
        // The invoice date sits at y 130 right of x 500. The three sample lines sit at y 380, 440
        // and 500, and the leftmost label on each of them is that line's date.
        const QStringList shownDates{textsAt(130, 500), textsAt(380, 0).section(' ', 0, 0),
                                     textsAt(440, 0).section(' ', 0, 0), textsAt(500, 0).section(' ', 0, 0)};
        QCOMPARE(shownDates.join(' '), dates);
    }

    void choosingALanguageFillsTheSetAndCancelStoresNothing()
    {
        InstalledCompany c;
        storeEnglishSet(c);
        ScriptedMessages box;
        // Answers the discard question that Cancel asks after a language change.
        box.queue(QMessageBox::Yes); // discard
        QStringList captions;
        QString title;
        ui::ScopedModalRunner runner([&](QDialog *d) {
            auto *picture = qobject_cast<TSetInvoiceLanguageForm *>(d);
            title = picture->windowTitle();
            // invoiceLabel returns the label by name, so the captions are read from the picture as
            // shown.
            captions << picture->invoiceLabel("InvoiceLbl")->text() << picture->invoiceLabel("TotalDueLbl")->text();
            picture->CancelBtn->click();
            return d->result();
        });
        TSelectInvoiceLanguageForm form(c.kv);
        QCOMPARE(form.LanguageCombo->currentText(), QString("English"));
        // Index 1 is French, language 2, as the title check below shows. The set in memory
        // switches to French at once, before Next.
        form.LanguageCombo->setCurrentIndex(1);
        QCOMPARE(caption(form.setup(), 1), templateCaption(c, 2, 1));
        form.NextBtn->click();
        QCOMPARE(title, QString("Invoice Language Setup (French)"));
        QCOMPARE(captions, (QStringList{templateCaption(c, 2, 1), templateCaption(c, 2, 20)}));
        QCOMPARE(allSaid(box), QStringList{"Confirm: Discard Changes?"});
        // Cancel leaves the stored English set as it was, with caption and language id unchanged.
        QCOMPARE(stored(c, 1), QString("INVOICE"));
        QCOMPARE(c.scalar("SELECT LanguageId FROM Language WHERE LabelId = 1").toInt(), 1);
    }

    void sameLanguageKeepsEarlierChanges_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("the set's own language") << 0;
        // Index 7 is the user-defined entry. It, like English, must keep the edited caption
        // instead of reloading from templates.
        QTest::newRow("user defined") << 7;
    }
    void sameLanguageKeepsEarlierChanges()
    {
        QFETCH(int, index);
        InstalledCompany c;
        storeEnglishSet(c);
        c.db().exec("UPDATE Language SET Caption = 'BILL' WHERE LabelId = 1");
        QString title;
        ui::ScopedModalRunner runner([&](QDialog *d) {
            auto *picture = qobject_cast<TSetInvoiceLanguageForm *>(d);
            title = picture->windowTitle();
            picture->OkBtn->click();
            return d->result();
        });
        TSelectInvoiceLanguageForm form(c.kv);
        form.LanguageCombo->setCurrentIndex(index);
        form.NextBtn->click();
        QCOMPARE(title.endsWith(index == 7 ? "(User Defined)" : "(English)"), true);
        QCOMPARE(stored(c, 1), QString("BILL"));
        // No row may be left under another language id or name.
        QCOMPARE(c.scalar("SELECT COUNT(*) FROM Language WHERE LanguageId <> 1 OR Language <> 'English'").toInt(), 0);
        // Invoices print the stored set from now on.
        QCOMPARE(c.kv.LanguageMem.find(1)->Caption, QString("BILL"));
    }

    void nextWithoutALanguageAsksForOne()
    {
        InstalledCompany c;
        storeEnglishSet(c);
        // A language id that matches no combo entry leaves the combo with no choice.
        c.db().exec("UPDATE Language SET LanguageId = 9");
        ScriptedMessages box;
        ui::ScopedModalRunner runner([](QDialog *d) { return d->result(); });
        TSelectInvoiceLanguageForm form(c.kv);
        QCOMPARE(form.LanguageCombo->currentIndex(), -1);
        form.NextBtn->click();
        QCOMPARE(allSaid(box), QStringList{": Please select a Language."});
        // Next only shows the prompt; no picture dialog is opened.
        QCOMPARE(runner.count(), 0);
    }

    void noLabelSetClosesAtOnce()
    {
        InstalledCompany c;
        // With the Language table gone and the English templates deleted, there is no set to load.
        c.db().exec("DROP TABLE IF EXISTS Language");
        c.kv.InstallLanguageTemplate();
        c.kv.CompanyDatabase.db().exec("DELETE FROM LanTempl WHERE LanguageId = 1");
        ScriptedMessages box;
        TSelectInvoiceLanguageForm form(c.kv);
        // The form refuses at construction. A later exec returns Rejected without showing
        // anything.
        QVERIFY(form.closedAtOnce());
        QCOMPARE(allSaid(box),
                 QStringList{"Error: A problem has occurred with the Language Tables.\r\nCould not continue."});
        QCOMPARE(form.exec(), int(QDialog::Rejected));
    }

    void choosingEachLanguageKeepsEveryPrintedLabel_data()
    {
        QTest::addColumn<int>("languageId");
        QTest::addColumn<bool>("earlierTemplates");
        // Languages 1 to 7 are combo indexes 0 to 6, hence languageId - 1 below.
        for (int id = 1; id <= 7; ++id)
            QTest::newRow(qPrintable(languageName(id))) << id << false;
        // Templates and a label set stored before label 23 was shipped.
        QTest::newRow("French, earlier templates") << 2 << true;
        QTest::newRow("Spanish, earlier templates") << 7 << true;
    }
    void choosingEachLanguageKeepsEveryPrintedLabel()
    {
        QFETCH(int, languageId);
        QFETCH(bool, earlierTemplates);
        InstalledCompany c;
        storeEnglishSet(c);
        if (earlierTemplates) {
            // Removes labels above 21 from both tables, so the form has to restore label 23 from
            // the shipped templates when a language is chosen.
            c.kv.CompanyDatabase.db().exec("DELETE FROM LanTempl WHERE LabelId > 21");
            c.db().exec("DELETE FROM Language WHERE LabelId > 21");
        }
        ui::ScopedModalRunner runner([&](QDialog *d) {
            qobject_cast<TSetInvoiceLanguageForm *>(d)->OkBtn->click();
            return d->result();
        });
        TSelectInvoiceLanguageForm form(c.kv);
        form.LanguageCombo->setCurrentIndex(languageId - 1);
        form.NextBtn->click();
        QCOMPARE(runner.count(), 1);

        QHash<int, QString> shipped;
        for (const Record &r : shippedLanguageTemplate())
            if (r.id("LanguageId") == languageId)
                shipped.insert(r.id("LabelId"), r.text("Caption"));
        QList<int> labels = TInvoiceLayout::PrintedLabelIds();
        // Label 23 is not among PrintedLabelIds but must be stored too.
        labels << 23; // the non-hourly mark of the set
        for (int labelId : std::as_const(labels)) {
            // Each label must be stored exactly once, match the shipped caption, be non-empty, and
            // reach kv.LanguageMem.
            QCOMPARE(c.scalar("SELECT COUNT(*) FROM Language WHERE LabelId = ?", {labelId}).toInt(), 1);
            QCOMPARE(stored(c, labelId), shipped.value(labelId));
            QVERIFY(!shipped.value(labelId).isEmpty());
            QCOMPARE(c.kv.LanguageMem.find(labelId)->Caption, shipped.value(labelId));
        }
        // The whole stored set must belong to the chosen language, with no rows left from English.
        QCOMPARE(c.scalar("SELECT COUNT(*) FROM Language WHERE LanguageId <> ?", {languageId}).toInt(), 0);
    }

    void missingNonHourlyLabelIsAdded()
    {
        InstalledCompany c;
        storeEnglishSet(c);
        // Opening the form alone puts label 23 back into the data module's set.
        c.db().exec("DELETE FROM Language WHERE LabelId = 23");
        TSelectInvoiceLanguageForm form(c.kv);
        QCOMPARE(caption(form.setup(), 23), QString("Non Hourly Item"));
    }

    void clickingALabelEditsItAndTurnsItGreen_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cancelled") << false << "Changed" << "Total Due:";
        QTest::newRow("saved") << true << "Amount Owing:" << "Amount Owing:";
        // Typing stops at the caption's width: what was shown is what is stored.
        QTest::newRow("stops at 32") << true << QString(40, 'T') << QString(32, 'T');
        // The label's text format is PlainText, so typed tags and entities are shown and stored
        // literally.
        QTest::newRow("markup typed stays text") << true << "<b>Due</b> &amp;" << "<b>Due</b> &amp;";
    }
    void clickingALabelEditsItAndTurnsItGreen()
    {
        QFETCH(bool, ok);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        InstalledCompany c;
        TSetupDM dm(c.kv);
        dm.LoadInvoiceLabels(1);
        TSetInvoiceLanguageForm picture;
        QLabel *total = picture.invoiceLabel("TotalDueLbl");
        QString oldValue;
        QString shown;
        QStringList problems;
        // The callback handles both dialogs: the label editor opened by clicking TotalDueLbl, and
        // the picture itself. QVERIFY and QTRY_COMPARE return without a value, so they run inside
        // lambdas called at once, while the callback still returns the dialog's result.
        ui::ScopedModalRunner runner([&](QDialog *d) {
            if (auto *edit = qobject_cast<TEditLanguageItemForm *>(d)) {
                oldValue = edit->OldValueEdit->text();
                // The focus is in the new value, all of it selected: typing replaces it.
                [&] {
                    QTRY_COMPARE(clicks::focused(), edit->NewValueEdit);
                    QTest::keyClicks(clicks::focused(), typed);
                    shown = edit->NewValueEdit->text();
                    QVERIFY(clicks::click(ok ? edit->OkBtn : edit->CancelBtn));
                }();
                return d->result();
            }
            // The label may be scrolled out of view; it is scrolled in first so the click lands on
            // it.
            picture.InvoiceScrollBox->ensureWidgetVisible(total);
            [&] { QVERIFY(clicks::click(total)); }();
            // Picture and layout problems are taken after the edit, with the new caption in place.
            screencheck::savePicture(&picture, "InvoicePhrases");
            problems = screencheck::problems(&picture);
            clicks::click(picture.OkBtn);
            return d->result();
        });
        picture.ShowLanguage(1, dm);
        QCOMPARE(oldValue, QString("Total Due:"));
        // What the edit box showed is only compared when OK was pressed; after Cancel the label
        // must keep "Total Due:".
        if (ok)
            QCOMPARE(shown, expected);
        QCOMPARE(total->text(), expected);
        QCOMPARE(total->textFormat(), Qt::PlainText);
        // However long the caption, it runs into no value.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
        // The edited label turns green, and an untouched one such as InvoiceLbl stays blue.
        QVERIFY(total->styleSheet().contains("green"));
        QVERIFY(picture.invoiceLabel("InvoiceLbl")->styleSheet().contains("blue"));
        // Label 20 is the stored TotalDueLbl caption.
        QCOMPARE(stored(c, 20), expected);
    }

    void cancelAsksOnlyAfterAnEdit_data()
    {
        QTest::addColumn<QString>("edit"); // the caption typed for "Total Due:", empty for none
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("nothing edited") << "" << QStringList();
        // Retyping the same caption is not an edit, so Cancel asks nothing.
        QTest::newRow("a label looked at, left as it was") << "Total Due:" << QStringList();
        QTest::newRow("a label changed") << "Amount Owing:" << QStringList{"Confirm: Discard Changes?"};
    }
    void cancelAsksOnlyAfterAnEdit()
    {
        QFETCH(QString, edit);
        QFETCH(QStringList, asked);
        InstalledCompany c;
        storeEnglishSet(c);
        ScriptedMessages box;
        // Queued even when no question is expected; the asked column checks whether it was used.
        box.queue(QMessageBox::Yes); // discard, when asked
        bool closed = false;
        ui::ScopedModalRunner runner([&](QDialog *d) {
            if (auto *item = qobject_cast<TEditLanguageItemForm *>(d)) {
                [&] {
                    QTRY_COMPARE(clicks::focused(), item->NewValueEdit);
                    QTest::keyClicks(clicks::focused(), edit);
                    QVERIFY(clicks::click(item->OkBtn));
                }();
                return d->result();
            }
            auto *picture = qobject_cast<TSetInvoiceLanguageForm *>(d);
            [&] {
                // With no edit, the picture is cancelled without opening the label editor.
                if (!edit.isEmpty()) {
                    QLabel *total = picture->invoiceLabel("TotalDueLbl");
                    picture->InvoiceScrollBox->ensureWidgetVisible(total);
                    QVERIFY(clicks::click(total));
                }
                QVERIFY(clicks::click(picture->CancelBtn));
            }();
            // Cancel must close the picture, whether or not a question was asked.
            closed = !picture->isVisible();
            return d->result();
        });
        TSelectInvoiceLanguageForm form(c.kv);
        form.NextBtn->click();
        QCOMPARE(allSaid(box), asked);
        QVERIFY(closed);
        // Whatever was typed, Cancel stores nothing.
        QCOMPARE(stored(c, 20), QString("Total Due:"));
    }

    void longestTitleKeepsTheButtonsInTheWindow_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("a German title") << "RECHNUNG / LEISTUNGSNACHWEIS NR.";
        QTest::newRow("the widest letters") << QString(32, 'W');
    }
    void longestTitleKeepsTheButtonsInTheWindow()
    {
        // An invoice title of the most characters a label holds: the picture
        // shows it whole, beside nothing, and the dialog's buttons stay in
        // its window.
        QFETCH(QString, title);
        InstalledCompany c;
        TSetupDM dm(c.kv);
        dm.LoadInvoiceLabels(1);
        const int row = dm.LanguageMem.locate({"LabelId"}, {1});
        QVERIFY(row >= 0);
        QCOMPARE(title.size(), 32);
        // The caption is changed only in the data module, so the picture shows it without anything
        // being stored.
        dm.LanguageMem.setValue(row, "Caption", title);
        TSetInvoiceLanguageForm picture;
        QStringList problems, outside;
        ui::ScopedModalRunner runner([&](QDialog *d) {
            d->show();
            [&] { QVERIFY(QTest::qWaitForWindowExposed(d)); }();
            for (QPushButton *b : {picture.OkBtn, picture.CancelBtn}) {
                // Each button's rectangle is mapped into dialog coordinates. It must lie wholly
                // inside the dialog and be visible.
                const QRect at(b->mapTo(d, QPoint(0, 0)), b->size());
                if (!d->rect().contains(at) || !b->isVisible())
                    outside << b->objectName();
            }
            screencheck::savePicture(d, "InvoicePhrasesLongTitle");
            problems = screencheck::problems(d);
            clicks::click(picture.OkBtn);
            return d->result();
        });
        picture.ShowLanguage(1, dm);
        QCOMPARE(picture.invoiceLabel("InvoiceLbl")->text(), title);
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(", ")));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
    }

    void templateScreenEditsOneLanguage()
    {
        InstalledCompany c;
        ScriptedMessages box;
        TSetupLanguageTemplatesForm form(c.kv);
        // The grid stays empty until a language is entered.
        QCOMPARE(form.TemplateGrid->rowCount(), 0);
        // Entering the combo with nothing changed must not ask to save.
        form.LanguageComboEnter();
        QCOMPARE(box.count(), 0);
        // Index 2 is language 3. Row 1 holds label 2: column 0 is its name (read-only), column 1
        // the English caption, and column 2 the caption being edited.
        form.LanguageCombo->setCurrentIndex(2);
        QVERIFY(form.TemplateGrid->rowCount() >= 21);
        QCOMPARE(form.TemplateGrid->item(1, 0)->text(), QString("InvoiceNoLbl"));
        QCOMPARE(form.TemplateGrid->item(1, 1)->text(), QString("Invoice No.:"));
        QVERIFY(!(form.TemplateGrid->item(1, 0)->flags() & Qt::ItemIsEditable));
        form.TemplateGrid->item(1, 2)->setText("Rechnung Nr.:");
        // Leaving the language after an edit asks to save, with Yes as the default button, and the
        // change is stored.
        form.LanguageComboEnter();
        QCOMPARE(said(box.last()), QString("Confirm: Do you wish to save current information?"));
        QCOMPARE(box.last().defaultButton, QMessageBox::Yes);
        QCOMPARE(templateCaption(c, 3, 2), QString("Rechnung Nr.:"));

        form.TemplateGrid->item(1, 2)->setText("Nr.:");
        // OK stores the second edit without a question.
        form.OkBtn->click();
        QCOMPARE(templateCaption(c, 3, 2), QString("Nr.:"));
    }

    void templateCaptionStopsAtItsWidth()
    {
        // Typed past the caption's 32 characters: the cell stops there, and
        // the template stores what the cell shows.
        InstalledCompany c;
        ScriptedMessages box;
        TSetupLanguageTemplatesForm form(c.kv);
        form.show();
        QVERIFY(clicks::activate(&form));
        // Chosen through real clicks and keys, so the grid's own editor limits the length.
        QVERIFY(clicks::chooseItem(form.LanguageCombo, "German"));
        const QString typed = "Rechnungsnummer des Auftraggebers (Kopie)";
        QVERIFY(typed.size() > 32);
        QVERIFY(clicks::clickCell(form.TemplateGrid, 1, 2));
        clicks::typeKeys(typed);
        // Tab leaves the cell and commits what the editor holds.
        clicks::tab();
        const QString shown = form.TemplateGrid->item(1, 2)->text();
        QCOMPARE(shown, typed.left(32));
        QVERIFY(clicks::click(form.OkBtn));
        QCOMPARE(box.count(), 0);
        // No message is shown, and the template stores exactly the 32 characters the cell shows.
        QCOMPARE(templateCaption(c, 3, 2), shown);
    }
};

QTEST_MAIN(TestInvoicePhraseForms)
#include "tst_invoicephraseforms.moc"
