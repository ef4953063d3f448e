/*
 * Splits the ids into chunks of at most 500 and calls `run` once per chunk with matching "?" marks
 * and values.
 */
#include "platform/db/IdChunks.h"

#include <QStringList>

namespace db {

void forIdChunks(const QList<qint64> &ids,
                 const std::function<void(const QString &marks, const QVariantList &values)> &run)
{
    constexpr qsizetype kChunk = 500;
    // 1200 ids give calls of 500, 500 and 200; an empty list gives none.
    for (qsizetype from = 0; from < ids.size(); from += kChunk) {
        const QList<qint64> chunk = ids.mid(from, kChunk);
        QVariantList values;
        values.reserve(chunk.size());
        for (qint64 id : chunk)
            values << id;
        run(QStringList(chunk.size(), QStringLiteral("?")).join(QStringLiteral(", ")), values);
    }
}

} // namespace db
