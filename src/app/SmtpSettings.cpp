/*
 * Reads and writes the e-mail settings in a keyed-record file opened with a scramble key. Load
 * resets to defaults, then fills a separate copy and assigns it only after every read succeeded,
 * so a failing file leaves the defaults. Load records that failure for Save. Save then writes
 * nothing unless the user changed the settings, and in that case replaces the file starting from
 * empty.
 */
#include "app/SmtpSettings.h"

#include "app/DataFile.h"
#include "platform/core/Errors.h"
#include "platform/core/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>

QString TSmtpSettings::Load(const QString &folder, const QString &scrambleKey)
{
    *this = TSmtpSettings();
    const QString path = korvel::fileInFolder(folder, fileName());
    if (!QFileInfo::exists(path))
        return QString();
    try {
        TDataFile f(path, scrambleKey);
        const QString s = section();
        // Filled apart from *this so that a throw halfway leaves the defaults, not a mix of old
        // and read values.
        TSmtpSettings read;
        // Each fallback matches the struct's own initial value, except ServerAddr, which becomes
        // the sample server rather than empty.
        read.EMailType = f.ReadInteger(s, QStringLiteral("EMailType"), 2);
        read.ServerAddr = f.ReadString(s, QStringLiteral("ServerAddr"), sampleServer());
        read.Port = f.ReadInteger(s, QStringLiteral("Port"), 25);
        read.AuthType = f.ReadInteger(s, QStringLiteral("AuthType"), 0);
        read.UserId = f.ReadString(s, QStringLiteral("UserId"), QString());
        // Files of older versions may still hold a password; it is used for
        // this run and dropped from the file at the next save.
        read.Password = f.ReadString(s, QStringLiteral("Password"), QString());
        read.SendersName = f.ReadString(s, QStringLiteral("SendersName"), QStringLiteral("Your Name"));
        read.SendersEMailAddr = f.ReadString(s, QStringLiteral("SendersEMailAddr"), sampleAddress());
        *this = read;
    } catch (const KorvelError &e) {
        m_fileUnreadable = true;
        // The file exists here; a file that is not even readable gets the second message, which
        // names the group-permission change.
        if (QFileInfo(path).isReadable())
            m_loadWarning = QStringLiteral("The e-mail settings file %1 could not be read (%2)\r\n"
                                           "The e-mail settings start from their defaults; the file is left as it "
                                           "is until you save new e-mail settings.")
                                .arg(QDir::toNativeSeparators(path), e.message());
        else
            m_loadWarning = QStringLiteral("The e-mail settings file %1 could not be read: this account may not "
                                           "read it.\r\nThe e-mail settings start from their defaults, and the "
                                           "file is left as it is. To share it with this account, its owner can let "
                                           "the folder's group read and write it (chmod g+rw %1); then start the "
                                           "program again.")
                                .arg(QDir::toNativeSeparators(path));
        return m_loadWarning;
    }
    return QString();
}

void TSmtpSettings::Save(const QString &folder, const QString &scrambleKey) const
{
    // An unreadable file the user did not replace is left untouched on disk.
    if (m_fileUnreadable && !ChangedByUser)
        return;
    const QString path = korvel::fileInFolder(folder, fileName());
    // An unreadable file is replaced whole, not patched record by record
    // (nor read again).
    TDataFile f(path, scrambleKey, m_fileUnreadable ? TDataFile::Start::Empty : TDataFile::Start::FromFile);
    const QString s = section();
    f.WriteInteger(s, QStringLiteral("EMailType"), EMailType);
    f.WriteString(s, QStringLiteral("ServerAddr"), ServerAddr);
    f.WriteInteger(s, QStringLiteral("Port"), Port);
    f.WriteInteger(s, QStringLiteral("AuthType"), AuthType);
    f.WriteString(s, QStringLiteral("UserId"), UserId);
    // The password record is always written empty, so a password left by an older file is dropped
    // at this save.
    f.WriteString(s, QStringLiteral("Password"), QString());
    f.WriteString(s, QStringLiteral("SendersName"), SendersName);
    f.WriteString(s, QStringLiteral("SendersEMailAddr"), SendersEMailAddr);
    f.flush();
}
