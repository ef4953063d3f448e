#pragma once

#include "platform/db/Server.h"
#include "platform/ini/IniFile.h"

#include <QDate>
#include <QString>

// Main window placement kept between runs. Top below -999 means none saved.
struct TMainFormSettings
{
    int WindowState = 0; // 0 normal, 1 minimized, 2 maximized
    int Top = 0;
    int Left = 0;
    int Height = 0;
    int Width = 0;
};

// The help window's size and place as the person gave it (its client
// area), kept between runs. Width 0 means none saved; Top below -999 a
// size without a place.
struct THelpWindowSettings
{
    int Top = -1000;
    int Left = -1000;
    int Height = 0;
    int Width = 0;
};

// What the time-log view remembers between runs.
struct TTimeLogSettings
{
    QDate FromDate;
    QDate ThruDate;
    int EmpId = 0;
    int CltId = 0;
    int JobId = 0;
    int SortBy = 0;
    bool BilledOnly = false;
    bool UnbilledOnly = false;
    bool IgnoreDates = false;
    bool ShowTaskInfo = false;
    bool ShowDescr = false;
};

struct TExpensesSettings
{
    QDate FromDate;
    QDate ThruDate;
    int EmpId = 0;
    int CltId = 0;
    int JobId = 0;
    int SortBy = 0;
    bool BilledOnly = false;
    bool UnbilledOnly = false;
    bool IgnoreDates = false;
};

struct TVenExpensesSettings
{
    QDate FromDate;
    QDate ThruDate;
    int VenId = 0;
    int CltId = 0;
    int JobId = 0;
    int SortBy = 0;
    bool BilledOnly = false;
    bool UnbilledOnly = false;
    bool IgnoreDates = false;
};

struct TInvoicesSettings
{
    QDate FromDate;
    QDate ThruDate;
    int SortBy = 0;
};

// The per-installation settings of "KorvelBilling.INI", read once at start
// and written once at the end. Yes/No settings are kept twice: the text as
// read (written back unchanged, so "YES" stays "YES") and the flag used at
// run time. A screen that changes such a setting for the next run changes
// the text; a flag changed alone lasts for this run only.
class KVAcctSettings
{
public:
    static QString settingsFileName() { return QStringLiteral("KorvelBilling.INI"); }
    static QString legacySettingsFileName() { return QStringLiteral("Tarvex.INI"); }
    // The key that scrambles "SMTP.INI" unless the settings name another.
    static QString defaultSmtpScrambleKey() { return QStringLiteral("5C1E83A07D92F4B6E0A15D38C7294F6B"); }

    // On exactly when the text, lower-cased, is "yes".
    static bool isYes(const QString &text) { return text.toLower() == QLatin1String("yes"); }
    static QString yesNo(bool on) { return on ? QStringLiteral("Yes") : QStringLiteral("No"); }

    // Reads "KorvelBilling.INI" (or "Tarvex.INI" when only that exists) from
    // `programFolder`; no file gives the first-run values.
    void LoadSettings(const QString &programFolder, const QDate &today = QDate::currentDate());
    // Writes every setting to "KorvelBilling.INI", keeping the keys it does
    // not know. Throws AppError when the file cannot be written.
    void SaveSettings(const QString &programFolder) const;

    int CurrentEmpId = -1;
    int CurrentCompany = -1;
    QString CompanyFolderName;
    // The server that holds the company list and the companies, from the
    // [Server] section (Host, Port, Database, User and the optional group
    // role, Role); not set when the section names no database. The password
    // is never in the file.
    db::ServerInfo Server;
    bool GettingStarted = false;
    QString GettingStartedText;
    bool OutlookBar = false;
    QString OutlookBarText;
    bool Hints = false;
    QString HintsText;
    bool LogoShrink = false;
    QString LogoShrinkText;
    int DefaultView = 0;
    bool DefaultEmpId = false;
    QString DefaultEmpIdText;
    bool DateMask = false;
    QString DateMaskText;
    // Never stored: always off, and nothing turns it on.
    bool EnterAsTab = false;
    QString EnterAsTabText = QStringLiteral("No");

    TMainFormSettings MainFormSettings;
    THelpWindowSettings HelpWindowSettings;
    TTimeLogSettings TimeLogSettings;
    TExpensesSettings ExpensesSettings;
    TVenExpensesSettings VenExpensesSettings;
    TInvoicesSettings InvoicesSettings;

    QString SmtpScrambleKey = defaultSmtpScrambleKey();

    // Which file the settings came from; empty when there was none.
    const QString &settingsReadFrom() const { return m_readFrom; }

private:
    void readFile(const ini::IniFile &f, const QDate &today);
    void setFirstRunValues(const QString &programFolder, const QDate &today);

    ini::IniFile m_read;
    QString m_readFrom;
};
