#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

#include <optional>

// Which register entries the register print lists: the options of the print window turned into
// one query on the archive, every typed value a bound parameter.
namespace registro {

// The options as the print window holds them. A range or a code counts only while its box is
// ticked; an empty value (an invalid date, no number) sets no bound.
struct OpzioniStampa
{
    enum class Verso { Tutti, Entrata, Uscita };

    bool lData = false;
    QDate dataDal, dataAl;
    bool lNumero = false;
    std::optional<qint64> numeroDal, numeroAl;
    bool lNome = false;
    std::optional<qint64> idIndirizzo;
    bool lCategoria = false;
    std::optional<qint64> idClassificazione;
    Verso verso = Verso::Tutti;
};

struct Selezione
{
    QString sql;            // "?" marks each value
    QVariantList parametri; // the values of the "?" places, in order
};

// The entries of the options with the correspondent's name (DescrizioneUtente) and "E" or "U"
// (Verso), each entry once, in order of date and number (then mark and id, for a stable order).
// The end date takes in the whole of that day.
Selezione SelezioneStampa(const OpzioniStampa& opzioni);

} // namespace registro
