/*
 * Loads and saves the KVAcctSettings fields from an INI file in the program folder, storing dates
 * as day counts from the zero date. LoadSettings uses the current file name, or the legacy one
 * when only that exists. It fills the fields through readFile, or through setFirstRunValues when
 * no file loads, and then derives the run-time flags from the Yes/No texts. The parsed file stays
 * in m_read. SaveSettings starts from the file now on disk, or from m_read when that cannot be
 * loaded, so keys this class never writes survive; that fallback depends on LoadSettings having
 * run first.
 */
#include "app/KVAcctSettings.h"

#include "platform/core/ProgramFolder.h"
#include "platform/db/Record.h"

#include <QFileInfo>
#include <cmath>

namespace {

// Section names shared by reading and writing; renaming one leaves values saved under the old
// section in the file but no longer read.
const QString General = QStringLiteral("General");
const QString Preferences = QStringLiteral("Preferences");
const QString MainForm = QStringLiteral("MainForm");
const QString HelpWindow = QStringLiteral("HelpWindow");
const QString TimeLog = QStringLiteral("TimeLog");
const QString Expenses = QStringLiteral("Expenses");
const QString VenExpenses = QStringLiteral("VenExpenses");
const QString Invoices = QStringLiteral("Invoices");

// Dates are stored as day numbers counted from 30 December 1899.
QDate readDate(const ini::IniFile &f, const QString &section, const QString &key, const QDate &def)
{
    // NaN as the default tells a missing key apart from a stored 0, which is a real value: the
    // zero date itself.
    const double nan = std::nan("");
    const double v = f.readFloat(section, key, nan);
    // A count beyond three million days either way falls back to the default, which keeps addDays
    // away from absurd values.
    if (std::isnan(v) || std::fabs(v) > 3e6)
        return def;
    // trunc drops the fraction toward zero: 45000.75 becomes 45000 days after the zero date, and
    // -1.5 becomes one day before it.
    return db::zeroDate().addDays(qint64(std::trunc(v)));
}

void writeDate(ini::IniFile &f, const QString &section, const QString &key, const QDate &d)
{
    // An invalid date is stored as 0, so it reads back as the zero date, not as the default a
    // missing key would give.
    f.writeInteger(section, key, d.isValid() ? int(db::zeroDate().daysTo(d)) : 0);
}

} // namespace

void KVAcctSettings::LoadSettings(const QString &programFolder, const QDate &today)
{
    // Reset before anything is read so a second call does not keep the company, folder or server
    // of an earlier load; with no file, Server stays empty.
    CurrentCompany = -1;
    CompanyFolderName = programFolder;
    Server = db::ServerInfo();

    // The current name wins whenever that file exists; the legacy file is looked at only when it
    // is missing.
    QString path = korvel::fileInFolder(programFolder, settingsFileName());
    if (!QFileInfo::exists(path)) {
        const QString legacy = korvel::fileInFolder(programFolder, legacySettingsFileName());
        if (QFileInfo::exists(legacy))
            path = legacy;
    }

    // Both are reset so that settingsReadFrom and the fallback in SaveSettings reflect this load
    // only.
    m_read = ini::IniFile();
    m_readFrom.clear();
    // A file that exists but fails to load is treated as no file at all, so the first-run values
    // apply.
    if (QFileInfo::exists(path) && m_read.load(path)) {
        m_readFrom = path;
        readFile(m_read, today);
        // Read here rather than in readFile; a missing key keeps the program folder.
        CompanyFolderName = m_read.readString(General, QStringLiteral("CompanyFolderName"), programFolder);
        const QString server = QStringLiteral("Server");
        Server = db::ServerInfo();
        Server.host = m_read.readString(server, QStringLiteral("Host")).trimmed();
        // A missing Port gives 5432; the text fields are trimmed so stray spaces in the file do
        // not end up in Server.
        Server.port = m_read.readInteger(server, QStringLiteral("Port"), 5432);
        Server.database = m_read.readString(server, QStringLiteral("Database")).trimmed();
        Server.user = m_read.readString(server, QStringLiteral("User")).trimmed();
        Server.role = m_read.readString(server, QStringLiteral("Role")).trimmed();
    } else {
        setFirstRunValues(programFolder, today);
    }

    // Derived after either branch, so first-run texts give flags too; isYes ignores case, so "YES"
    // turns a flag on and any other text turns it off.
    Hints = isYes(HintsText);
    LogoShrink = isYes(LogoShrinkText);
    GettingStarted = isYes(GettingStartedText);
    OutlookBar = isYes(OutlookBarText);
    DefaultEmpId = isYes(DefaultEmpIdText);
    // Forced off on every load whatever the file holds; neither LoadSettings nor SaveSettings
    // stores it.
    EnterAsTab = false;
    EnterAsTabText = QStringLiteral("No");
    DateMask = isYes(DateMaskText);

    // On a first run m_read is empty, so the default key is used; a key stored with an empty value
    // also falls back to it.
    SmtpScrambleKey = m_read.readString(General, QStringLiteral("SmtpScrambleKey"), defaultSmtpScrambleKey());
    if (SmtpScrambleKey.isEmpty())
        SmtpScrambleKey = defaultSmtpScrambleKey();
}

void KVAcctSettings::readFile(const ini::IniFile &f, const QDate &today)
{
    // Missing keys give no current employee (-1) and company 1.
    CurrentEmpId = f.readInteger(General, QStringLiteral("CurrentEmpId"), -1);
    CurrentCompany = f.readInteger(General, QStringLiteral("CurrentCompany"), 1);
    GettingStartedText = f.readString(General, QStringLiteral("GettingStarted"), QStringLiteral("No"));
    OutlookBarText = f.readString(General, QStringLiteral("OutlookBar"), QStringLiteral("Yes"));
    HintsText = f.readString(General, QStringLiteral("Hints"), QStringLiteral("Yes"));
    LogoShrinkText = f.readString(General, QStringLiteral("LogoShrink"), QStringLiteral("No"));
    DefaultView = f.readInteger(General, QStringLiteral("DefaultView"), 1);
    DefaultEmpIdText = f.readString(Preferences, QStringLiteral("DefaultEmpId"), QStringLiteral("Yes"));
    DateMaskText = f.readString(Preferences, QStringLiteral("DateMask"), QStringLiteral("Yes"));

    TMainFormSettings &m = MainFormSettings;
    m.WindowState = f.readInteger(MainForm, QStringLiteral("WindowState"), 0);
    // -1000 for Top and Left and -1 for the size mark a main window with no saved placement.
    m.Top = f.readInteger(MainForm, QStringLiteral("Top"), -1000);
    m.Left = f.readInteger(MainForm, QStringLiteral("Left"), -1000);
    m.Height = f.readInteger(MainForm, QStringLiteral("Height"), -1);
    m.Width = f.readInteger(MainForm, QStringLiteral("Width"), -1);
    THelpWindowSettings &h = HelpWindowSettings;
    h.Top = f.readInteger(HelpWindow, QStringLiteral("Top"), -1000);
    h.Left = f.readInteger(HelpWindow, QStringLiteral("Left"), -1000);
    // A 0 size marks a help window with nothing saved; SaveSettings writes this section only when
    // both sizes are positive.
    h.Height = f.readInteger(HelpWindow, QStringLiteral("Height"), 0);
    h.Width = f.readInteger(HelpWindow, QStringLiteral("Width"), 0);

    // The last date of every view always starts at today.
    TTimeLogSettings &t = TimeLogSettings;
    t.FromDate = readDate(f, TimeLog, QStringLiteral("FromDate"), today);
    // Only FromDate comes from the file; the ThruDate that SaveSettings writes is never read back.
    t.ThruDate = today;
    t.EmpId = f.readInteger(TimeLog, QStringLiteral("EmpId"), 0);
    t.CltId = f.readInteger(TimeLog, QStringLiteral("CltId"), 0);
    t.JobId = f.readInteger(TimeLog, QStringLiteral("JobId"), 0);
    t.SortBy = f.readInteger(TimeLog, QStringLiteral("SortBy"), 0);
    t.BilledOnly = f.readBool(TimeLog, QStringLiteral("BilledOnly"), false);
    t.UnbilledOnly = f.readBool(TimeLog, QStringLiteral("UnbilledOnly"), false);
    t.IgnoreDates = f.readBool(TimeLog, QStringLiteral("IgnoreDates"), false);
    // Both default to shown when the key is missing, unlike the struct members, which start false.
    t.ShowTaskInfo = f.readBool(TimeLog, QStringLiteral("ShowTaskInfo"), true);
    t.ShowDescr = f.readBool(TimeLog, QStringLiteral("ShowDescr"), true);

    TExpensesSettings &e = ExpensesSettings;
    e.FromDate = readDate(f, Expenses, QStringLiteral("FromDate"), today);
    // Expenses only: a stored negative day count is replaced by today, though readDate would
    // accept it (-5 would give five days before the zero date); a missing key reads as 0 and is
    // left alone.
    if (f.readFloat(Expenses, QStringLiteral("FromDate"), 0) < 0)
        e.FromDate = today;
    e.ThruDate = today;
    e.EmpId = f.readInteger(Expenses, QStringLiteral("EmpId"), 0);
    e.CltId = f.readInteger(Expenses, QStringLiteral("CltId"), 0);
    e.JobId = f.readInteger(Expenses, QStringLiteral("JobId"), 0);
    e.SortBy = f.readInteger(Expenses, QStringLiteral("SortBy"), 0);
    e.BilledOnly = f.readBool(Expenses, QStringLiteral("BilledOnly"), false);
    e.UnbilledOnly = f.readBool(Expenses, QStringLiteral("UnbilledOnly"), false);
    e.IgnoreDates = f.readBool(Expenses, QStringLiteral("IgnoreDates"), false);

    TVenExpensesSettings &v = VenExpensesSettings;
    v.FromDate = readDate(f, VenExpenses, QStringLiteral("FromDate"), today);
    v.ThruDate = today;
    v.VenId = f.readInteger(VenExpenses, QStringLiteral("VenId"), 0);
    v.CltId = f.readInteger(VenExpenses, QStringLiteral("CltId"), 0);
    v.JobId = f.readInteger(VenExpenses, QStringLiteral("JobId"), 0);
    v.SortBy = f.readInteger(VenExpenses, QStringLiteral("SortBy"), 0);
    v.BilledOnly = f.readBool(VenExpenses, QStringLiteral("BilledOnly"), false);
    v.UnbilledOnly = f.readBool(VenExpenses, QStringLiteral("UnbilledOnly"), false);
    v.IgnoreDates = f.readBool(VenExpenses, QStringLiteral("IgnoreDates"), false);

    TInvoicesSettings &i = InvoicesSettings;
    i.FromDate = readDate(f, Invoices, QStringLiteral("FromDate"), today);
    i.ThruDate = today;
    i.SortBy = f.readInteger(Invoices, QStringLiteral("SortBy"), 0);
}

// Values for a run with no settings file; several differ from readFile's missing-key defaults:
// DefaultEmpId is No instead of Yes, GettingStarted Yes instead of No, OutlookBar No instead of
// Yes.
void KVAcctSettings::setFirstRunValues(const QString &programFolder, const QDate &today)
{
    // Resetting the help window leaves its Width 0, so SaveSettings writes no HelpWindow section
    // after a first run.
    MainFormSettings = TMainFormSettings();
    HelpWindowSettings = THelpWindowSettings();
    // A window at 2,2 sized 782 by 534, rather than the -1000 marker readFile uses when nothing is
    // saved.
    MainFormSettings.Top = 2;
    MainFormSettings.Left = 2;
    MainFormSettings.Height = 534;
    MainFormSettings.Width = 782;
    CurrentEmpId = -1;
    CurrentCompany = 1;
    CompanyFolderName = programFolder;
    DefaultView = 1;
    DefaultEmpIdText = QStringLiteral("No");
    DateMaskText = QStringLiteral("Yes");
    GettingStartedText = QStringLiteral("Yes");
    OutlookBarText = QStringLiteral("No");
    HintsText = QStringLiteral("Yes");
    LogoShrinkText = QStringLiteral("No");

    // Each view struct is reset first so filters from an earlier load do not survive; both dates
    // of every view start at today.
    TimeLogSettings = TTimeLogSettings();
    TimeLogSettings.FromDate = TimeLogSettings.ThruDate = today;
    TimeLogSettings.ShowTaskInfo = true;
    TimeLogSettings.ShowDescr = true;
    ExpensesSettings = TExpensesSettings();
    ExpensesSettings.FromDate = ExpensesSettings.ThruDate = today;
    VenExpensesSettings = TVenExpensesSettings();
    VenExpensesSettings.FromDate = VenExpensesSettings.ThruDate = today;
    InvoicesSettings = TInvoicesSettings();
    InvoicesSettings.FromDate = InvoicesSettings.ThruDate = today;
}

void KVAcctSettings::SaveSettings(const QString &programFolder) const
{
    // The file on disk now (another copy of the program may have written it
    // since we started) keeps the keys we do not know; a run that started
    // from the old settings file carries its other keys over.
    const QString path = korvel::fileInFolder(programFolder, settingsFileName());
    // Always written under the current name, even when the settings came from the legacy file,
    // which is left as it was.
    ini::IniFile f;
    // When the current file cannot be loaded, m_read is the base: after a legacy load it carries
    // that file's keys, after a first run it is empty.
    if (!f.load(path))
        f = m_read;

    // The [Server] section and SmtpScrambleKey are never written here; they persist only because f
    // already holds them.
    f.writeInteger(General, QStringLiteral("CurrentEmpId"), CurrentEmpId);
    f.writeInteger(General, QStringLiteral("CurrentCompany"), CurrentCompany);
    f.writeString(General, QStringLiteral("CompanyFolderName"), CompanyFolderName);
    f.writeString(General, QStringLiteral("GettingStarted"), GettingStartedText);
    f.writeString(General, QStringLiteral("OutlookBar"), OutlookBarText);
    f.writeString(General, QStringLiteral("Hints"), HintsText);
    f.writeString(General, QStringLiteral("LogoShrink"), LogoShrinkText);
    f.writeInteger(General, QStringLiteral("DefaultView"), DefaultView);
    f.writeString(Preferences, QStringLiteral("DefaultEmpId"), DefaultEmpIdText);
    f.writeString(Preferences, QStringLiteral("DateMask"), DateMaskText);

    const TMainFormSettings &m = MainFormSettings;
    f.writeInteger(MainForm, QStringLiteral("WindowState"), m.WindowState);
    f.writeInteger(MainForm, QStringLiteral("Top"), m.Top);
    f.writeInteger(MainForm, QStringLiteral("Left"), m.Left);
    f.writeInteger(MainForm, QStringLiteral("Height"), m.Height);
    f.writeInteger(MainForm, QStringLiteral("Width"), m.Width);
    // The help window is written only with a positive size; otherwise the HelpWindow keys already
    // in f stay untouched.
    if (const THelpWindowSettings &h = HelpWindowSettings; h.Width > 0 && h.Height > 0) {
        f.writeInteger(HelpWindow, QStringLiteral("Top"), h.Top);
        f.writeInteger(HelpWindow, QStringLiteral("Left"), h.Left);
        f.writeInteger(HelpWindow, QStringLiteral("Height"), h.Height);
        f.writeInteger(HelpWindow, QStringLiteral("Width"), h.Width);
    }

    const TTimeLogSettings &t = TimeLogSettings;
    // ThruDate is written for each view even though readFile replaces it with today.
    writeDate(f, TimeLog, QStringLiteral("FromDate"), t.FromDate);
    writeDate(f, TimeLog, QStringLiteral("ThruDate"), t.ThruDate);
    f.writeInteger(TimeLog, QStringLiteral("EmpId"), t.EmpId);
    f.writeInteger(TimeLog, QStringLiteral("CltId"), t.CltId);
    f.writeInteger(TimeLog, QStringLiteral("JobId"), t.JobId);
    f.writeInteger(TimeLog, QStringLiteral("SortBy"), t.SortBy);
    f.writeBool(TimeLog, QStringLiteral("BilledOnly"), t.BilledOnly);
    f.writeBool(TimeLog, QStringLiteral("UnbilledOnly"), t.UnbilledOnly);
    f.writeBool(TimeLog, QStringLiteral("IgnoreDates"), t.IgnoreDates);
    f.writeBool(TimeLog, QStringLiteral("ShowTaskInfo"), t.ShowTaskInfo);
    f.writeBool(TimeLog, QStringLiteral("ShowDescr"), t.ShowDescr);

    const TExpensesSettings &e = ExpensesSettings;
    writeDate(f, Expenses, QStringLiteral("FromDate"), e.FromDate);
    writeDate(f, Expenses, QStringLiteral("ThruDate"), e.ThruDate);
    f.writeInteger(Expenses, QStringLiteral("EmpId"), e.EmpId);
    f.writeInteger(Expenses, QStringLiteral("CltId"), e.CltId);
    f.writeInteger(Expenses, QStringLiteral("JobId"), e.JobId);
    f.writeInteger(Expenses, QStringLiteral("SortBy"), e.SortBy);
    f.writeBool(Expenses, QStringLiteral("BilledOnly"), e.BilledOnly);
    f.writeBool(Expenses, QStringLiteral("UnbilledOnly"), e.UnbilledOnly);
    f.writeBool(Expenses, QStringLiteral("IgnoreDates"), e.IgnoreDates);

    const TVenExpensesSettings &v = VenExpensesSettings;
    writeDate(f, VenExpenses, QStringLiteral("FromDate"), v.FromDate);
    writeDate(f, VenExpenses, QStringLiteral("ThruDate"), v.ThruDate);
    f.writeInteger(VenExpenses, QStringLiteral("VenId"), v.VenId);
    f.writeInteger(VenExpenses, QStringLiteral("CltId"), v.CltId);
    f.writeInteger(VenExpenses, QStringLiteral("JobId"), v.JobId);
    f.writeInteger(VenExpenses, QStringLiteral("SortBy"), v.SortBy);
    f.writeBool(VenExpenses, QStringLiteral("BilledOnly"), v.BilledOnly);
    f.writeBool(VenExpenses, QStringLiteral("UnbilledOnly"), v.UnbilledOnly);
    f.writeBool(VenExpenses, QStringLiteral("IgnoreDates"), v.IgnoreDates);

    const TInvoicesSettings &i = InvoicesSettings;
    writeDate(f, Invoices, QStringLiteral("FromDate"), i.FromDate);
    writeDate(f, Invoices, QStringLiteral("ThruDate"), i.ThruDate);
    f.writeInteger(Invoices, QStringLiteral("SortBy"), i.SortBy);

    f.save(path);
}
