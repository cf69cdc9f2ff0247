#pragma once

// The table a print job can export beside its pages: rows of texts by column number (from 1), the
// first row naming the columns. Written as CSV for spreadsheets.

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace qoprint {

class ExportTable {
public:
    // A declared column is written in every row, empty where a row gave it nothing.
    void declareColumn(int column);
    void setField(int column, const QString& text);
    // Closes the row being filled; the next field starts a new one.
    void endRow();

    // Rows closed so far, each as wide as the widest column declared or filled.
    std::vector<QStringList> rows() const;

    // CSV as spreadsheets read it here: UTF-8 with a byte-order mark, ";" between fields, CR LF
    // after each row, fields quoted when they hold ";", quotes or line breaks. The file appears
    // whole or not at all. Returns false with `error` set when it cannot be written.
    bool writeCsv(const QString& path, QString& error) const;

private:
    int width_ = 0;
    std::map<int, QString> pending_;
    std::vector<std::map<int, QString>> rows_;
};

} // namespace qoprint
