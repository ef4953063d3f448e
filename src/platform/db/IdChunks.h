#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>

namespace db {

// Runs `run` on the ids a few hundred at a time, well under the
// bound-parameter limit of any engine: `marks` is "?, ?, ..." for an
// "IN (...)" list and `values` the ids of that chunk.
void forIdChunks(const QList<qint64> &ids,
                 const std::function<void(const QString &marks, const QVariantList &values)> &run);

} // namespace db
