// Every file the program writes whole (settings, e-mail settings, exports,
// the invoice logo) on a disk that takes no more: the write is refused with
// the file and the cause in the message, and the file that was there stays
// as it was, byte for byte, with nothing left beside it. And the program on
// such a disk: its start, a new company, its end say what the disk did and
// what to do, and leave nothing half made.
#include "../setup/InstalledCompany.h"
#include "Clicks.h"
#include "ReadOnlyFolder.h"
#include "TestEngine.h"
#include "app/DataFiles.h"
#include "app/KVAcctDM.h"
#include "app/forms/SetupCompanyForm.h"
#include "print/ExportDM.h"
#include "print/GridExport.h"
#include "setup/InvoiceSetupDM.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardItemModel>
#include <QtTest>

#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace {

// No file of this process may grow past `bytes` while the object lives, as
// on a disk with that much room; the write that would is refused (EFBIG)
// rather than the process killed. Needs no privilege, and the limit and the
// signal's handling are put back afterwards.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }
    bool ok() const { return m_set; }

private:
    rlimit m_old{};
    void (*m_handler)(int) = nullptr;
    bool m_set = false;
};

enum class Writer { SettingsAtExit, SmtpFile, Csv, Text, Workbook, Logo };
enum class Disk { SizeLimit, Full };

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void fillGrid(QStandardItemModel &model, const QString &client)
{
    model.setHorizontalHeaderLabels({"Client", "Project", "Hours"});
    for (int r = 0; r < 12; ++r)
        model.appendRow({new QStandardItem(client + QString::number(r)), new QStandardItem("Network upgrade"),
                         new QStandardItem("7.50")});
}

QImage logo(Qt::GlobalColor color)
{
    QImage picture(24, 24, QImage::Format_RGB32);
    picture.fill(color);
    return picture;
}

// Takes every block left on the disk that holds `folder`, but `leave`
// bytes.
bool fillDisk(const QString &folder, qint64 leave = 0)
{
    QFile filler(QDir(folder).filePath("filler"));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(512, 'x');
    while (filler.write(block) == block.size()) {
    }
    return leave == 0 || filler.resize(qMax<qint64>(0, filler.size() - leave));
}

// The program folder on a disk of its own of a few megabytes (Disk::Full),
// or under a file size limit (Disk::SizeLimit), with room at first.
class TightDisk
{
public:
    TightDisk(const QString &folder, Disk disk) : m_folder(folder)
    {
        if (disk == Disk::Full)
            m_full = std::make_unique<FullDiskFolder>(folder, "8m");
    }
    // Why there is no such disk here (for QSKIP); empty when there is.
    QString unavailable() const
    {
        return m_full && !m_full->ok() ? "no full disk on this machine: " + m_full->error() : QString();
    }
    // Leaves `room` bytes of the disk free, or lets no file grow past it.
    bool take(qint64 room)
    {
        if (m_full)
            return fillDisk(m_folder, room);
        m_limit = std::make_unique<FileSizeLimit>(rlim_t(room));
        return m_limit->ok();
    }
    // Room again.
    bool give()
    {
        m_limit.reset();
        return !m_full || QFile::remove(QDir(m_folder).filePath("filler"));
    }

private:
    QString m_folder;
    std::unique_ptr<FullDiskFolder> m_full;
    std::unique_ptr<FileSizeLimit> m_limit;
};

// What a disk of each kind says when it takes no more.
QString causeOf(Disk disk)
{
    return disk == Disk::Full ? "the disk is full. Make room on it (delete or move files you no longer need)"
                              : "the file would be larger than the disk or this account allows";
}

} // namespace

Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(Disk)

class TestFullDisk : public QObject
{
    Q_OBJECT
private slots:
    void oldFileStaysAndTheMessageSaysWhy_data();
    void oldFileStaysAndTheMessageSaysWhy();
    void startSaysTheDiskIsFull_data() { disks(); }
    void startSaysTheDiskIsFull();
    void newCompanyOnAFullDiskIsNotListed_data() { disks(); }
    void newCompanyOnAFullDiskIsNotListed();

private:
    static void disks()
    {
        QTest::addColumn<Disk>("disk");
        QTest::newRow("file size limit") << Disk::SizeLimit;
        QTest::newRow("full disk") << Disk::Full;
    }
};

void TestFullDisk::oldFileStaysAndTheMessageSaysWhy_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<Disk>("disk");
    const std::pair<const char *, Writer> writers[] = {
        {"settings at exit", Writer::SettingsAtExit},
        {"SMTP.INI", Writer::SmtpFile},
        {"CSV export", Writer::Csv},
        {"text export", Writer::Text},
        {"Excel export", Writer::Workbook},
        {"invoice logo", Writer::Logo},
    };
    for (const auto &[name, writer] : writers) {
        QTest::addRow("%s, file size limit", name) << writer << Disk::SizeLimit;
        QTest::addRow("%s, full disk", name) << writer << Disk::Full;
    }
}

void TestFullDisk::oldFileStaysAndTheMessageSaysWhy()
{
    QFETCH(Writer, writer);
    QFETCH(Disk, disk);
    InstalledCompany c;
    TInvoiceSetupDM setup(c.kv);
    QStandardItemModel grid;

    // Each writer once as it goes well (the old file), then the write that
    // must fail, with other contents.
    QString path;
    std::function<void(bool second)> write;
    switch (writer) {
    case Writer::SettingsAtExit:
        path = QDir(c.kv.ProgramFolder).filePath(KVAcctSettings::settingsFileName());
        write = [&](bool second) {
            c.kv.MainFormSettings.Top = second ? 300 : 20;
            c.kv.SmtpSettings.ServerAddr = second ? "smtp.second.example" : "smtp.first.example";
            if (second)
                c.kv.DataModuleDestroy();
            else
                c.kv.SaveSettings(c.kv.ProgramFolder);
        };
        break;
    case Writer::SmtpFile:
        path = QDir(c.kv.ProgramFolder).filePath(TSmtpSettings::fileName());
        write = [&](bool second) {
            c.kv.SmtpSettings.ServerAddr = second ? "smtp.second.example" : "smtp.first.example";
            c.kv.SmtpSettings.Save(c.kv.ProgramFolder, c.kv.SmtpScrambleKey);
        };
        break;
    case Writer::Csv:
    case Writer::Text:
    case Writer::Workbook:
        path = c.env.path(QStringLiteral("exports/grid.%1")
                              .arg(writer == Writer::Csv ? "csv" : writer == Writer::Text ? "txt" : "xlsx"));
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        write = [&](bool second) {
            grid.clear();
            fillGrid(grid, second ? "Second client " : "First client ");
            const TGridExportSource source = TGridExportSource::allColumns(&grid);
            if (writer == Writer::Csv)
                WriteGridCsv(source, path);
            else if (writer == Writer::Text)
                WriteGridText(source, path);
            else
                TExportDM().ExportGridToExcel(path, source);
        };
        break;
    case Writer::Logo:
        path = setup.LogoFileName();
        write = [&](bool second) { setup.SaveLogo(logo(second ? Qt::blue : Qt::red)); };
        break;
    }
    write(false);
    const QByteArray old = contents(path);
    QVERIFY(!old.isEmpty());
    const QString folder = QFileInfo(path).absolutePath();
    const QStringList filesBefore = QDir(folder).entryList(QDir::Files | QDir::Hidden);

    std::unique_ptr<FullDiskFolder> full;
    std::unique_ptr<FileSizeLimit> limit;
    QString cause;
    if (disk == Disk::Full) {
        full = std::make_unique<FullDiskFolder>(folder);
        if (!full->ok())
            QSKIP(qPrintable("no full disk on this machine: " + full->error()));
        // The old file on the small disk, and nothing left beside it.
        QFile put(path);
        QVERIFY(put.open(QIODevice::WriteOnly) && put.write(old) == old.size());
        put.close();
        QVERIFY(fillDisk(folder));
        cause = "the disk is full";
    } else {
        limit = std::make_unique<FileSizeLimit>(16);
        QVERIFY(limit->ok());
        cause = "the file would be larger than the disk or this account allows";
    }

    QString message;
    try {
        write(true);
    } catch (const AppError &e) {
        message = e.message();
    }
    limit.reset();
    QVERIFY2(!message.isEmpty(), "the write was reported as done");
    QVERIFY2(message.contains("Cannot write the file " + QDir::toNativeSeparators(path) + ": " + cause),
             qPrintable(message));
    if (writer == Writer::SettingsAtExit) {
        // The program is closing: what is lost is this run's settings, and
        // there is nothing to try again.
        QVERIFY2(message.startsWith("The settings of this run could not be saved.\r\n"), qPrintable(message));
        QVERIFY2(message.endsWith("\r\n\r\nThe settings saved before stay as they were, and the program starts "
                                  "with them next time."),
                 qPrintable(message));
        QVERIFY2(!message.contains("try again"), qPrintable(message));
    }
    QCOMPARE(contents(path), old);
    // No temporary file of the write is left beside it (the databases'
    // own logs go as they are closed at exit).
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    left.removeAll("filler");
    if (full)
        QCOMPARE(left, QStringList{QFileInfo(path).fileName()});
    for (const QString &file : left)
        QVERIFY2(filesBefore.contains(file), qPrintable(file + " was left behind"));
}

// The program started on a disk with no room left: the company list cannot
// even be opened (its log and shared memory need room), and the message
// says why and what to do, not the engine's "disk I/O error".
void TestFullDisk::startSaysTheDiskIsFull()
{
    QFETCH(Disk, disk);
    TestEnv env;
    if (env.onServer())
        QSKIP("the company list is on the server, not on this computer's disk");
    TightDisk tight(env.home(), disk);
    if (!tight.unavailable().isEmpty())
        QSKIP(qPrintable(tight.unavailable()));
    {
        TKVAcctDM kv;
        TCompanyDM(kv).CreateFirstCompany(false);
    }
    QVERIFY(tight.take(disk == Disk::Full ? 0 : 16));
    TKVAcctDM kv;
    QVERIFY(tight.give());
    const QString catalog = QDir::toNativeSeparators(datafiles::catalogFile(env.home()));
    const QString &message = kv.StartupError;
    QVERIFY2(message.startsWith(QString("The list of companies could not be opened. Nothing in it was changed.\r\n"
                                        "Could not open %1: %2")
                                    .arg(catalog, causeOf(disk))),
             qPrintable(message));
    QVERIFY2(message.endsWith(". Then start the program again."), qPrintable(message));
    QVERIFY(!kv.CompanyIsOpen());
    QVERIFY(!kv.NeedsFirstRun());
}

// File > Setup a NEW Company with too little room: the company is not
// listed, the message says why, and OK again once there is room makes one
// company.
void TestFullDisk::newCompanyOnAFullDiskIsNotListed()
{
    QFETCH(Disk, disk);
    TestEnv env;
    if (env.onServer())
        QSKIP("a new company's data is on the server, not on this computer's disk");
    TightDisk tight(env.home(), disk);
    if (!tight.unavailable().isEmpty())
        QSKIP(qPrintable(tight.unavailable()));
    TKVAcctDM kv;
    TCompanyDM(kv).CreateFirstCompany(false);
    ui::ScriptedMessages box;
    TSetupCompanyForm form(kv);
    form.show();
    const QString folder = form.findChild<QLineEdit *>("DataFolderNameEdit")->text();
    QVERIFY(clicks::typeInto(form.findChild<QLineEdit *>("CoNameEdit"), "Second Ltd"));

    // About 100 KB left: the list takes a row, a company's tables do not fit.
    QVERIFY(tight.take(100 * 1024));
    box.queue(QMessageBox::Yes); // "Setup Second Ltd?"
    QVERIFY(clicks::clickChild(&form, "OkBtn"));
    if (disk == Disk::SizeLimit)
        QVERIFY(tight.give()); // what follows may write larger files
    QVERIFY(form.isVisible());
    QCOMPARE(box.count(), 2);
    const QString message = box.shown().at(1).text;
    QVERIFY2(message.startsWith("The company \"Second Ltd\" could not be created.\r\n"), qPrintable(message));
    QVERIFY2(message.contains(causeOf(disk)), qPrintable(message));
    QCOMPARE(kv.Companies().size(), 1);
    QVERIFY2(!QFileInfo::exists(folder), qPrintable(folder + " was left behind"));
    QVERIFY(kv.CompanyIsOpen());
    QCOMPARE(kv.CoName, QString("New Company"));

    // Room again; OK again.
    QVERIFY(tight.give());
    box.queue(QMessageBox::Yes); // "Setup Second Ltd?"
    box.queue(QMessageBox::No);  // "Load Sample Data Second Ltd?"
    QVERIFY(clicks::clickChild(&form, "OkBtn"));
    QVERIFY2(form.result() == QDialog::Accepted, qPrintable(box.shown().last().text));
    const RecordSet companies = kv.Companies();
    QCOMPARE(companies.size(), 2);
    QCOMPARE(companies.at(1).text("CoName"), QString("Second Ltd"));
    QCOMPARE(kv.CurrentCompany, form.NewCompanyId);
    QVERIFY(kv.CompanyIsOpen());
    QVERIFY(TCompanyDM::SameFolder(kv.DataFolderName, folder));
}

QTEST_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
