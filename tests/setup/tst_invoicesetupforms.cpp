/*
 * Qt Test cases that drive the invoice setup dialogs (logo, terms, font, start/stop time tracking
 * and invoice format) against a freshly installed company. They check both the widgets and what
 * reaches the Defaults table and the matching in-memory fields of `c.kv`. Each test builds its own
 * `InstalledCompany`, so nothing carries over between tests. Message boxes are answered in queue
 * order by `ScriptedMessages`, and modal file dialogs are answered by a `ScopedModalRunner`
 * callback that selects a file and accepts. Data-driven tests pair a `_data` slot with rows read
 * back through `QFETCH`.
 */
#include "TestEngine.h"
#include "Clicks.h"
#include "InstalledCompany.h"
#include "platform/print/PrintFonts.h"
#include "platform/ui/ModalRunner.h"
#include "setup/InvoiceSetupDM.h"
#include "setup/forms/SelectInvoiceFormatForm.h"
#include "setup/forms/SetInvoiceFontForm.h"
#include "setup/forms/SetInvoiceLogoForm.h"
#include "setup/forms/SetStartStopTimeTrackingForm.h"
#include "setup/forms/SetupInvoiceTermsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using ui::ScriptedMessages;

namespace {

// Writes a solid red w×h picture in BMP form into the test environment's folder and returns its
// full path, giving Locate and `LoadPicture` a file of known size.
QString writePicture(const TestEnv &env, const QString &name, int w, int h)
{
    QImage picture(w, h, QImage::Format_RGB888);
    picture.fill(Qt::red);
    const QString path = env.path(name);
    picture.save(path, "BMP");
    return path;
}

} // namespace

class TestInvoiceSetupForms : public QObject
{
    Q_OBJECT

private slots:
    // `FitLogoBox` scales so the longer side fills the 125-pixel box and the other side keeps the
    // ratio. For example, 250×100 scales by 125/250 and gives 125×50. The 40×40 row shows that
    // small pictures are enlarged as well, and 3×2 gives 125 by 83.33, kept as 83.
    void logoBoxFitsThePicture_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("box");
        QTest::newRow("wide") << QSize(250, 100) << QSize(125, 50);
        QTest::newRow("tall") << QSize(100, 250) << QSize(50, 125);
        QTest::newRow("square") << QSize(40, 40) << QSize(125, 125);
        QTest::newRow("cut, not rounded") << QSize(3, 2) << QSize(125, 83);
    }
    void logoBoxFitsThePicture()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, box);
        // The bounding box is the first argument and the picture size the second.
        QCOMPARE(TInvoiceSetupDM::FitLogoBox(QSize(125, 125), picture), box);
    }

    // With no picture chosen, OK stores the form's own 100×100 sample. Removing it takes two
    // confirmations: the first answer is No and the second Yes.
    void logoDialogStoresTheSampleAndRemovesIt()
    {
        InstalledCompany c;
        TInvoiceSetupDM dm(c.kv);
        // Kept in the program folder's keeping (a server company's too),
        // never beside wherever the program was started.
        QVERIFY2(dm.LogoFileName().startsWith(c.env.home() + "/"), qPrintable(dm.LogoFileName()));
        QVERIFY(!QFile::exists(dm.LogoFileName()));
        {
            TSetInvoiceLogoForm form(c.kv);
            form.OkBtn->click();
        }
        const QImage stored(dm.LogoFileName(), "BMP");
        QCOMPARE(stored.size(), QSize(100, 100));
        QFile file(dm.LogoFileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray header = file.read(30);
        QCOMPARE(header.left(2), QByteArray("BM"));
        // Byte 28 of a BMP file header holds the bits per pixel, so 24 means the logo is stored as
        // plain RGB without alpha.
        QCOMPARE(int(quint8(header.at(28))), 24); // bits per pixel

        // Answers are used in order: the first Remove is refused and the file stays, the second is
        // accepted and deletes it.
        ScriptedMessages box;
        box.queue(QMessageBox::No);
        box.queue(QMessageBox::Yes);
        TSetInvoiceLogoForm form(c.kv);
        form.RemoveBtn->click();
        QVERIFY(QFile::exists(dm.LogoFileName()));
        form.RemoveBtn->click();
        // `allSaid` gives each message as "title: text", so both clicks asked the same question.
        QCOMPARE(allSaid(box), (QStringList{"Confirm: Remove Logo?", "Confirm: Remove Logo?"}));
        QVERIFY(!QFile::exists(dm.LogoFileName()));
    }

    void locatedPicturesEachFitTheFullBox()
    {
        InstalledCompany c;
        TSetInvoiceLogoForm form(c.kv);
        const QString wide = writePicture(c.env, "wide.bmp", 250, 100);
        const QString tall = writePicture(c.env, "tall.bmp", 100, 250);
        // Stands in for the modal file dialog that Locate opens, selecting the wide picture and
        // accepting as a user would.
        ui::ScopedModalRunner runner([&](QDialog *d) {
            auto *files = qobject_cast<QFileDialog *>(d);
            files->selectFile(wide);
            d->accept();
            return int(QDialog::Accepted);
        });
        form.LocateBtn->click();
        QCOMPARE(form.LogoImage->size(), QSize(125, 50));
        // `LoadPicture` follows the same path as Locate without the dialog and returns whether the
        // file could be read.
        QVERIFY(form.LoadPicture(tall));
        QCOMPARE(form.LogoImage->size(), QSize(50, 125));
        QVERIFY(!form.LoadPicture(c.env.path("missing.bmp")));
        // A failed load keeps the picture loaded before it, here the tall one.
        QCOMPARE(form.picture().size(), QSize(100, 250));
        form.OkBtn->click();
        // OK stores the picture now shown, at its own size rather than the preview's fitted size.
        QCOMPARE(QImage(TInvoiceSetupDM(c.kv).LogoFileName()).size(), QSize(100, 250));
    }

    // Clicking the stretch box writes `LogoShrink` and its "Yes" text at once, so Cancel does not
    // undo it and the preview keeps scaled contents.
    void stretchSettingStaysWhenCancelled()
    {
        InstalledCompany c;
        TSetInvoiceLogoForm form(c.kv);
        form.StretchCheckBox->click();
        form.CancelBtn->click();
        QVERIFY(c.kv.LogoShrink);
        QCOMPARE(c.kv.LogoShrinkText, QString("Yes"));
        QVERIFY(form.LogoImage->hasScaledContents());
    }

    // With no Defaults row at all, OK must insert one rather than update nothing. The second
    // phrase of 80 characters is cut to 75, and the count proves exactly one row was written.
    void termsOfAnEmptyDefaultsTableBecomeItsFirstRow()
    {
        InstalledCompany c;
        c.db().exec("DELETE FROM Defaults");
        TSetupInvoiceTermsForm form(c.kv);
        form.Terms1Edit->setText("Net 30 days");
        form.Terms2Edit->setText(QString(80, 'x'));
        form.OkBtn->click();
        const auto row = c.kv.DefaultsRecord();
        QVERIFY(row);
        QCOMPARE(row->text("InvoiceTermsPhrase1"), QString("Net 30 days"));
        QCOMPARE(row->text("InvoiceTermsPhrase2"), QString(75, 'x'));
        QCOMPARE(c.scalar("SELECT COUNT(*) FROM Defaults").toInt(), 1);
    }

    // Cancel with edits asks first. No keeps the dialog and the typed text, Yes closes without
    // saving, so the installed default phrase stays in Defaults.
    void termsCancelAsksBeforeDroppingChanges()
    {
        InstalledCompany c;
        ScriptedMessages box;
        box.queue(QMessageBox::No);
        box.queue(QMessageBox::Yes);
        TSetupInvoiceTermsForm form(c.kv);
        QCOMPARE(form.Terms1Edit->text(), QString("ALL Invoices are due upon Receipt"));
        form.Terms1Edit->setText("Changed");
        form.CancelBtn->click();
        QCOMPARE(form.Terms1Edit->text(), QString("Changed"));
        form.CancelBtn->click();
        QCOMPARE(allSaid(box), (QStringList{"Confirm: Discard Changes?", "Confirm: Discard Changes?"}));
        QCOMPARE(c.kv.DefaultsRecord()->text("InvoiceTermsPhrase1"), QString("ALL Invoices are due upon Receipt"));
    }

    // Pairs the stored font name with the face the dialog should show. The last row asks the
    // system which face replaces an unknown name, so its expected value depends on the machine.
    void fontDialogShowsTheFacePrinted_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("installed face") << "Liberation Serif" << "Liberation Serif";
        // Invoices print Arial in its metric twin.
        QTest::newRow("Arial") << "Arial" << "Liberation Sans";
        QTest::newRow("Courier New") << "Courier New" << "Liberation Mono";
        // A face not installed prints in the face the system puts in its place.
        QTest::newRow("face not installed")
            << "No Such Face 123" << QFontInfo(MakePrintFont("No Such Face 123", 10, {})).family();
    }
    void fontDialogShowsTheFacePrinted()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        InstalledCompany c;
        // The combo lists each installed family once, sorted, so the test builds the same list to
        // compare its count.
        QStringList faces = QFontDatabase::families();
        faces.removeDuplicates();
        faces.sort();
        // Rows whose expected face is absent on this machine cannot be checked and are skipped.
        if (!faces.contains(shown))
            QSKIP("the face is not installed here");
        c.kv.InvoiceFontName = stored;
        {
            TSetInvoiceFontForm form(c.kv);
            QCOMPARE(form.FontCombo->count(), faces.size());
            QCOMPARE(form.FontCombo->currentText(), shown);
            QCOMPARE(form.SampleEdit->text(), QString("Sample Invoice Data"));
            QCOMPARE(QFontInfo(form.SampleEdit->font()).family(), shown);
            // OK without another choice keeps the name as it was stored.
            form.show();
            // `clicks::click` presses the button as a real mouse would, so the form must be shown
            // first.
            QVERIFY(clicks::click(form.OkBtn));
            QCOMPARE(form.result(), int(QDialog::Accepted));
        }
        QCOMPARE(c.kv.DefaultsRecord()->text("InvoiceFontName"), stored);
        QCOMPARE(c.kv.InvoiceFontName, stored);

        // Another face chosen is stored by its name.
        TSetInvoiceFontForm form(c.kv);
        // Picks a face other than the one shown: the first family, or the last when the first is
        // the one shown.
        const int other = form.FontCombo->findText(faces.first() == shown ? faces.last() : faces.first());
        form.FontCombo->setCurrentIndex(other);
        form.OkBtn->click();
        QCOMPARE(c.kv.InvoiceFontName, form.FontCombo->itemText(other));
        QCOMPARE(c.kv.DefaultsRecord()->text("InvoiceFontName"), form.FontCombo->itemText(other));
    }

    // OK writes both flags to `c.kv` and to Defaults. A second form reads the stored value back,
    // and unchecking then cancelling leaves the stored flag set.
    void startStopTrackingIsStoredAndSeenAtOnce()
    {
        InstalledCompany c;
        {
            TSetStartStopTimeTrackingForm form(c.kv);
            QVERIFY(!form.TrackStartStopCheckBox->isChecked());
            form.TrackStartStopCheckBox->setChecked(true);
            form.ShowOnInvoiceCheckBox->setChecked(true);
            form.OkBtn->click();
        }
        QVERIFY(c.kv.TrackStartStopTimes);
        QVERIFY(c.kv.ShowStartStopTimesOnInvoice);
        QVERIFY(c.kv.DefaultsRecord()->flag("TrackStartStopTimes"));
        TSetStartStopTimeTrackingForm again(c.kv);
        QVERIFY(again.TrackStartStopCheckBox->isChecked());
        again.TrackStartStopCheckBox->setChecked(false);
        again.CancelBtn->click();
        QVERIFY(c.kv.DefaultsRecord()->flag("TrackStartStopTimes"));
    }

    // Each row names the step made to fail and the leading text of the error shown. %1 becomes the
    // logo path and %2 the located picture's path, and only the start of the message is compared.
    void setupFailuresKeepTheDialogOpen_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        QTest::newRow("logo cannot be written") << "write logo" << "Cannot write the file %1: ";
        QTest::newRow("logo cannot be removed") << "remove logo" << "The logo %1 could not be removed.";
        QTest::newRow("located picture cannot be read")
            << "locate picture" << "The picture %2 could not be loaded.";
        QTest::newRow("font cannot be saved")
            << "font" << "The invoice font could not be saved.\r\n\r\n";
        QTest::newRow("start/stop times cannot be saved")
            << "start/stop" << "The Start/Stop Time settings could not be saved.\r\n\r\n";
    }
    void setupFailuresKeepTheDialogOpen()
    {
        QFETCH(QString, failure);
        QFETCH(QString, message);
        InstalledCompany c;
        // Taken before any setup so the expected message and the blocking folder both use the same
        // logo path.
        const QString logo = TInvoiceSetupDM(c.kv).LogoFileName();
        const QString broken = c.env.path("broken.png");
        {
            QFile f(broken);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a picture");
        }
        // What cannot be written, removed or stored.
        if (failure == "write logo" || failure == "remove logo") {
            // A folder where the logo file should be.
            QVERIFY(QDir().mkpath(logo + "/held"));
        } else if (failure == "font" || failure == "start/stop") {
            // The trigger makes every update of Defaults fail with "disk full", so saving the font
            // or the tracking flags fails inside the database.
            testengine::addFailingTrigger(c.db(), "NoDefaults", "BEFORE UPDATE ON Defaults", {}, "disk full");
        }
        const QString fontBefore = c.kv.InvoiceFontName;
        ScriptedMessages box;

        // The dialog under test is owned here, and `press` is the button whose action is made to
        // fail.
        std::unique_ptr<QDialog> dialog;
        QPushButton *press = nullptr;
        if (failure == "font") {
            auto *form = new TSetInvoiceFontForm(c.kv);
            // Chooses the last face so OK has a font to save.
            form->FontCombo->setCurrentIndex(form->FontCombo->count() - 1);
            press = form->OkBtn;
            dialog.reset(form);
        } else if (failure == "start/stop") {
            auto *form = new TSetStartStopTimeTrackingForm(c.kv);
            form->TrackStartStopCheckBox->setChecked(true);
            press = form->OkBtn;
            dialog.reset(form);
        } else {
            auto *form = new TSetInvoiceLogoForm(c.kv);
            press = failure == "write logo" ? form->OkBtn : failure == "remove logo" ? form->RemoveBtn : form->LocateBtn;
            dialog.reset(form);
        }
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // Remove asks first; answering Yes makes it go on to the removal that fails.
        if (failure == "remove logo")
            box.queue(QMessageBox::Yes); // "Remove Logo?"
        // Answers the file dialog Locate opens with the file that is not a picture.
        ui::ScopedModalRunner runner([&](QDialog *d) {
            // The picture chosen in "Locate".
            auto *files = qobject_cast<QFileDialog *>(d);
            files->selectFile(broken);
            d->accept();
            return int(QDialog::Accepted);
        });
        QVERIFY(clicks::click(press));

        // Paths appear in messages with native separators, so the expected text is built the same
        // way.
        const QString expected = QString(message)
                                     .replace("%1", QDir::toNativeSeparators(logo))
                                     .replace("%2", QDir::toNativeSeparators(broken));
        QVERIFY2(box.count() > 0, "nothing was said");
        QCOMPARE(box.last().title, QString("Error"));
        QVERIFY2(box.last().text.startsWith(expected), qPrintable(allSaid(box).join(" | ")));
        // After an error the dialog must still be open and not accepted, and neither `c.kv` nor
        // Defaults may have changed.
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->result() != QDialog::Accepted);
        // Nothing reached the rest of the program.
        QCOMPARE(c.kv.InvoiceFontName, fontBefore);
        QVERIFY(!c.kv.TrackStartStopTimes);
        QVERIFY(!c.kv.DefaultsRecord()->flag("TrackStartStopTimes"));
    }

    // A logo file that starts like a bitmap but is not one must be reported when the form opens,
    // and the form falls back to its 100×100 sample.
    void storedLogoThatCannotBeReadIsReported()
    {
        InstalledCompany c;
        const QString logo = TInvoiceSetupDM(c.kv).LogoFileName();
        // The logo's folder is created here because the file is written directly rather than
        // through the form.
        QVERIFY(QDir().mkpath(QFileInfo(logo).path()));
        {
            QFile f(logo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("BM but not a bitmap");
        }
        ScriptedMessages box;
        TSetInvoiceLogoForm form(c.kv);
        QCOMPARE(allSaid(box), QStringList{"Error: The logo " + QDir::toNativeSeparators(logo) + " could not be read."});
        QCOMPARE(form.picture().size(), QSize(100, 100)); // the sample
    }

    // Each row saves the same picture in a different format to show Locate accepts all three.
    void locateTakesPngAndJpegAndStoresABitmap_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("PNG") << "logo.png" << QByteArray("PNG");
        QTest::newRow("JPEG") << "logo.jpg" << QByteArray("JPEG");
        QTest::newRow("bitmap") << "logo.bmp" << QByteArray("BMP");
    }
    // The filter list read from the dialog must start with the combined picture filter. Whatever
    // format was located, OK stores a BMP file named InvLogo.bmp at the picture's own size.
    void locateTakesPngAndJpegAndStoresABitmap()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, format);
        InstalledCompany c;
        QImage picture(240, 120, QImage::Format_RGB888);
        picture.fill(Qt::darkGreen);
        const QString path = c.env.path(file);
        QVERIFY(picture.save(path, format.constData()));
        TSetInvoiceLogoForm form(c.kv);
        QStringList filters;
        ui::ScopedModalRunner runner([&](QDialog *d) {
            auto *files = qobject_cast<QFileDialog *>(d);
            filters = files->nameFilters();
            files->selectFile(path);
            d->accept();
            return int(QDialog::Accepted);
        });
        form.show();
        QVERIFY(clicks::click(form.LocateBtn));
        QCOMPARE(filters.first(), QString("Pictures (*.bmp *.png *.jpg *.jpeg)"));
        QVERIFY(filters.contains("Bitmap files (*.bmp)"));
        QCOMPARE(form.picture().size(), QSize(240, 120));
        QVERIFY(clicks::click(form.OkBtn));
        QCOMPARE(form.result(), int(QDialog::Accepted));
        const QString logo = TInvoiceSetupDM(c.kv).LogoFileName();
        QVERIFY(logo.endsWith("InvLogo.bmp"));
        QFile stored(logo);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.read(2), QByteArray("BM"));
        QCOMPARE(QImage(logo).size(), QSize(240, 120));
    }

    // Stored type 1 opens with the Recap choice and only its sample shown. Choosing column lines
    // swaps the visible sample, and OK stores 2 in both Defaults and `c.kv`.
    void invoiceFormatShowsItsSampleAndStoresTheChoice()
    {
        InstalledCompany c;
        c.db().exec("UPDATE Defaults SET InvoiceType = 1");
        TSelectInvoiceFormatForm form(c.kv);
        QVERIFY(form.RecapRadioBtn->isChecked());
        QVERIFY(!form.RecapSampleImage->isHidden());
        QVERIFY(form.StandardSampleImage->isHidden());
        form.ColumnLinesRadioBtn->click();
        QVERIFY(!form.ColumnLinesSampleImage->isHidden());
        QVERIFY(form.RecapSampleImage->isHidden());
        form.OkBtn->click();
        QCOMPARE(c.kv.DefaultsRecord()->integer("InvoiceType"), 2);
        QCOMPARE(c.kv.InvoiceType, 2);
    }
};

// Creates the application and runs every private slot. The moc include is needed because the
// `Q_OBJECT` class lives in this source file.
QTEST_MAIN(TestInvoiceSetupForms)
#include "tst_invoicesetupforms.moc"
