#pragma once

#include <QList>
#include <QString>

#include <optional>

// Search words and their stems from a free Italian text: a leading number dropped, letters only,
// Italian stop words and words of one or two letters skipped, each word cut to a stem so that the
// singular and the plural meet ("fattura" and "fatture" both give "fattur"). Pure functions.
namespace qoIndicizzazioneTesti {

// One kept word, in lower case, and its stem; both empty in the rows after the kept ones.
struct ChiaveRicerca {
    QString cParola;
    QString cRadice;
    bool operator==(const ChiaveRicerca&) const = default;
};

// No value when the text is empty, or empty once a leading digit and the character after it are
// dropped. Otherwise one row per piece of the cleaned text split at its blanks (blanks + 1 rows):
// the kept words first, in the order of the text, then empty rows. Any length is accepted.
std::optional<QList<ChiaveRicerca>> EstraiChiaviRicerca(const QString& cTesto);

// The text with every character outside "a"-"z", "A"-"Z", "à", "è", "é", "ì", "ò", "ù" replaced by a
// blank; the length stays.
QString SoloLettere(const QString& cTesto);

} // namespace qoIndicizzazioneTesti
