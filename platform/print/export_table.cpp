/*
 * Collects fields by column number into pending_ and moves them into rows_ when endRow is called.
 * Stored rows are widened to width_ only when they are read, so a column that is declared or
 * filled after earlier rows still shows up in those rows as an empty field. writeCsv reads the
 * rows through rows() and passes every field through csvField before joining them.
 */
#include "platform/print/export_table.h"

#include <QSaveFile>

#include <algorithm>

namespace qoprint {

namespace {

// Quotes a field only when it holds the separator, a quote, CR or LF. Inner quotes are doubled, so
// a"b becomes "a""b", while plain text passes through unchanged.
QString csvField(const QString& text)
{
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

} // namespace

void ExportTable::declareColumn(int column)
{
    width_ = std::max(width_, column);
}

void ExportTable::setField(int column, const QString& text)
{
    // Column numbers below 1 are ignored, because rows() only reads columns 1 to width_.
    if (column < 1)
        return;
    width_ = std::max(width_, column);
    pending_[column] = text;
}

void ExportTable::endRow()
{
    // The move leaves pending_ in an unspecified state, and clearing it makes the next row start
    // empty. An endRow with no fields still stores a row, which is written as width_ empty fields.
    rows_.push_back(std::move(pending_));
    pending_.clear();
}

std::vector<QStringList> ExportTable::rows() const
{
    std::vector<QStringList> result;
    result.reserve(rows_.size());
    for (const auto& row : rows_) {
        QStringList fields;
        for (int column = 1; column <= width_; ++column) {
            const auto field = row.find(column);
            fields << (field == row.end() ? QString() : field->second);
        }
        result.push_back(std::move(fields));
    }
    return result;
}

bool ExportTable::writeCsv(const QString& path, QString& error) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("Impossibile creare il file %1: %2").arg(path, file.errorString());
        return false;
    }
    file.write("\xEF\xBB\xBF");
    for (const QStringList& row : rows()) {
        QStringList fields;
        for (const QString& field : row)
            fields << csvField(field);
        file.write(fields.join(QLatin1Char(';')).toUtf8());
        file.write("\r\n");
    }
    if (!file.commit()) {
        error = QStringLiteral("Impossibile scrivere il file %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace qoprint
