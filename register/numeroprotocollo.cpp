/*
 * Builds the register number as people read it, reads a stored entry's number, and checks the
 * duplicate mark. NumeroDellaVoce reads the entry's Numero and Duplicato, then the affixes from
 * the first Configurazione row, and joins them through NumeroProtocolloEsteso. SiglaValida and
 * ValidatoreSigla share CarattereVietato, but the box drops only those characters; the other mark
 * rules are checked by SiglaValida alone.
 */
#include "register/numeroprotocollo.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"

namespace numeroProtocollo {

QString NumeroProtocolloEsteso(const QString& cPrefisso1, const QString& cPrefisso2, long nNumero,
                               const QString& cDuplicato, const QString& cSuffisso1, const QString& cSuffisso2)
{
    QString testo = cPrefisso1 + cPrefisso2 + QString::number(nNumero);
    if (!cDuplicato.isEmpty())
        testo += QLatin1Char('-') + cDuplicato;
    return testo + cSuffisso1 + cSuffisso2;
}

QString NumeroDellaVoce(db::Connection& connessione, std::int32_t nId)
{
    db::Recordset voce =
        db::Recordset::open(connessione, QStringLiteral("SELECT Numero, Duplicato FROM Protocollo WHERE ID=?"), {nId});
    // A missing entry returns before the configuration is read.
    if (voce.isEOF())
        return {};
    db::Recordset affissi = db::Recordset::open(
        connessione, QStringLiteral("SELECT Prefisso1, Prefisso2, Suffisso1, Suffisso2 FROM Configurazione"));
    // With no Configurazione row every affix is empty, so entry 12 with mark "B" reads "12-B".
    const auto affisso = [&](int colonna) { return affissi.isEOF() ? QString() : affissi.value(colonna).toString(); };
    return NumeroProtocolloEsteso(affisso(0), affisso(1), static_cast<long>(voce.value(0).toLongLong()),
                                  voce.value(1).toString(), affisso(2), affisso(3));
}

bool CarattereVietato(QChar carattere)
{
    return QStringView(u"\"*/:<>?\\|").contains(carattere);
}

bool SiglaValida(const QString& cDuplicato)
{
    if (cDuplicato.isEmpty())
        return true;
    if (cDuplicato.front().isDigit())
        return false;
    for (qsizetype i = 0; i < cDuplicato.size(); ++i) {
        const QChar carattere = cDuplicato.at(i);
        if (carattere.isSpace() || carattere.category() == QChar::Other_Control || CarattereVietato(carattere))
            return false;
        // "12" with "-1" would name the first attachment of entry 12.
        if (carattere == QLatin1Char('-') && i + 1 < cDuplicato.size() && cDuplicato.at(i + 1).isDigit())
            return false;
    }
    return true;
}

QValidator::State ValidatoreSigla::validate(QString& input, int& pos) const
{
    // Walks from the end so removing index i leaves the unchecked characters where they were; pos
    // steps back once for each character removed before it, so "a*b" with pos 3 becomes "ab" with
    // pos 2.
    for (int i = input.size() - 1; i >= 0; --i) {
        if (CarattereVietato(input.at(i))) {
            input.remove(i, 1);
            if (i < pos)
                --pos;
        }
    }
    // Always Acceptable: once the forbidden characters are gone, the rest of the mark is left to
    // SiglaValida.
    return Acceptable;
}

} // namespace numeroProtocollo
