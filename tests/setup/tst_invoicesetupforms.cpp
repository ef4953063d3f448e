#include "InstalledCompany.h"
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
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using ui::ScriptedMessages;

namespace {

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
        QCOMPARE(TInvoiceSetupDM::FitLogoBox(QSize(125, 125), picture), box);
    }

    void logoDialogStoresTheSampleAndRemovesIt()
    {
        InstalledCompany c;
        TInvoiceSetupDM dm(c.kv);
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
        QCOMPARE(int(quint8(header.at(28))), 24); // bits per pixel

        ScriptedMessages box;
        box.queue(QMessageBox::No);
        box.queue(QMessageBox::Yes);
        TSetInvoiceLogoForm form(c.kv);
        form.RemoveBtn->click();
        QVERIFY(QFile::exists(dm.LogoFileName()));
        form.RemoveBtn->click();
        QCOMPARE(allSaid(box), (QStringList{"Confirm: Remove Logo?", "Confirm: Remove Logo?"}));
        QVERIFY(!QFile::exists(dm.LogoFileName()));
    }

    void locatedPicturesEachFitTheFullBox()
    {
        InstalledCompany c;
        TSetInvoiceLogoForm form(c.kv);
        const QString wide = writePicture(c.env, "wide.bmp", 250, 100);
        const QString tall = writePicture(c.env, "tall.bmp", 100, 250);
        ui::ScopedModalRunner runner([&](QDialog *d) {
            auto *files = qobject_cast<QFileDialog *>(d);
            files->selectFile(wide);
            d->accept();
            return int(QDialog::Accepted);
        });
        form.LocateBtn->click();
        QCOMPARE(form.LogoImage->size(), QSize(125, 50));
        QVERIFY(form.LoadPicture(tall));
        QCOMPARE(form.LogoImage->size(), QSize(50, 125));
        QVERIFY(!form.LoadPicture(c.env.path("missing.bmp")));
        QCOMPARE(form.picture().size(), QSize(100, 250));
        form.OkBtn->click();
        QCOMPARE(QImage(TInvoiceSetupDM(c.kv).LogoFileName()).size(), QSize(100, 250));
    }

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

    void fontDialogFindsTheStoredFaceOrTakesTheFirst_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::newRow("installed face") << true;
        QTest::newRow("face not installed") << false;
    }
    void fontDialogFindsTheStoredFaceOrTakesTheFirst()
    {
        QFETCH(bool, installed);
        InstalledCompany c;
        QStringList faces = QFontDatabase::families();
        faces.removeDuplicates();
        faces.sort();
        if (faces.size() < 2)
            QSKIP("needs two installed fonts");
        const QString wanted = installed ? faces.last() : QString("No Such Face 123");
        c.kv.InvoiceFontName = wanted;
        TSetInvoiceFontForm form(c.kv);
        QCOMPARE(form.FontCombo->count(), faces.size());
        QCOMPARE(form.FontCombo->itemText(0), faces.first());
        const QString chosen = installed ? wanted : faces.first();
        QCOMPARE(form.FontCombo->currentText(), chosen);
        QCOMPARE(form.SampleEdit->text(), QString("Sample Invoice Data"));
        if (installed)
            QCOMPARE(form.SampleEdit->font().family(), wanted);
        form.OkBtn->click();
        QCOMPARE(c.kv.DefaultsRecord()->text("InvoiceFontName"), chosen);
        QCOMPARE(c.kv.InvoiceFontName, chosen);
    }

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

QTEST_MAIN(TestInvoiceSetupForms)
#include "tst_invoicesetupforms.moc"
