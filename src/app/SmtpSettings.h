#pragma once

#include <QString>

// The e-mail settings kept in "SMTP.INI" (section "SMTP" of a keyed-record
// file). The password lives only in memory for the run: the file keeps its
// record, always empty, so that nothing secret sits on disk.
struct TSmtpSettings
{
    static QString fileName() { return QStringLiteral("SMTP.INI"); }
    static QString section() { return QStringLiteral("SMTP"); }
    static QString sampleServer() { return QStringLiteral("mail.example.com"); }
    static QString sampleAddress() { return QStringLiteral("you@example.com"); }

    int EMailType = 2; // 1 SMTP, 2 MAPI
    QString ServerAddr;
    int Port = 25;
    int AuthType = 0; // 0 none, 1 simple login
    QString UserId;
    QString Password;
    QString SendersName = QStringLiteral("Your Name");
    QString SendersEMailAddr = sampleAddress();

    // Set when the user stored the settings in the e-mail dialog.
    bool ChangedByUser = false;

    // Reads "SMTP.INI" from the folder; no file gives the first-run values.
    // A file that cannot be read (as records, or at all: another account's
    // file this one may not read) is treated as absent and left alone until
    // the user stores new settings; the text returned then is the warning,
    // kept for the e-mail settings dialog to show (empty when all went well).
    QString Load(const QString &folder, const QString &scrambleKey);
    // Rewrites the eight records. A new file gets the bits of any new file
    // under the umask, as the settings file does: it holds no password, and
    // every account of a shared program folder reads the same settings.
    // Throws AppError when the file cannot be written.
    void Save(const QString &folder, const QString &scrambleKey) const;

    // Whether the file was found unreadable at load.
    bool fileUnreadable() const { return m_fileUnreadable; }
    // Why it was, in words for the person (empty when it was not).
    const QString &loadWarning() const { return m_loadWarning; }

private:
    bool m_fileUnreadable = false;
    QString m_loadWarning;
};
