/*
 * Provides two helpers for moving a local company to the server: choiceText labels a catalog row,
 * and moveWithProgress runs TCompanyDM::MoveCompanyToServer on this thread, showing its progress
 * and then the outcome.
 */
#include "app/forms/MoveCompany.h"

#include "app/CompanyDM.h"
#include "app/KVAcctDM.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QProgressDialog>

namespace movecompany {

QString choiceText(const Record &localRow)
{
    // For example, CoName " Sample Co " and folder "D:/Data/Sample" give "Sample Co
    // (D:/Data/Sample)".
    return QStringLiteral("%1  (%2)").arg(localRow.text(QStringLiteral("CoName")).trimmed(),
                                          localRow.text(QStringLiteral("DataFolderName")));
}

void moveWithProgress(TKVAcctDM &kv, const Record &localRow, QWidget *parent, const QString &title)
{
    const QString name = localRow.text(QStringLiteral("CoName")).trimmed();
    QProgressDialog progress(parent);
    progress.setObjectName(QStringLiteral("MoveProgress"));
    progress.setWindowTitle(title);
    progress.setWindowModality(Qt::WindowModal);
    progress.setCancelButton(nullptr);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setLabelText(QStringLiteral("Copying %1 to the %2 ...").arg(name, kv.Server.displayName()));
    // A range of 0..0 shows a busy bar until the first progress report sets a real range.
    progress.setRange(0, 0);
    progress.show();
    QApplication::processEvents();
    {
        ui::BusyCursor busy;
        TCompanyDM(kv).MoveCompanyToServer(localRow, [&](qint64 done, qint64 total, const QString &table) {
            // A bar of at most 10,000 steps whatever the number of rows.
            const int steps = int(qMin<qint64>(total, 10000));
            progress.setRange(0, qMax(1, steps));
            progress.setValue(total > 0 ? int(done * steps / total) : 0);
            if (!table.isEmpty())
                progress.setLabelText(QStringLiteral("Copying %1 to the %2 ...\n%3 of %4 rows (%5)")
                                          .arg(name, kv.Server.displayName(), QLocale().toString(done),
                                               QLocale().toString(total), table));
            // Lets the window repaint between reports, since the copy runs inside this call.
            QApplication::processEvents();
        });
    }
    progress.close();
    // The company name comes from kv.CoName as the move leaves it, while the folder named is the
    // local row's.
    ui::Messages::info(QStringLiteral("%1 was copied to the %2 and is now open from there. Its folder %3 was left as "
                                      "it was.")
                           .arg(kv.CoName.trimmed(), kv.Server.displayName(),
                                QDir::toNativeSeparators(localRow.text(QStringLiteral("DataFolderName")))),
                       title);
}

} // namespace movecompany
