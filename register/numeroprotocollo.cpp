#include "register/numeroprotocollo.h"

namespace numeroProtocollo {

QString NumeroProtocolloEsteso(const QString& cPrefisso1, const QString& cPrefisso2, long nNumero,
                               const QString& cDuplicato, const QString& cSuffisso1, const QString& cSuffisso2)
{
    QString testo = cPrefisso1 + cPrefisso2 + QString::number(nNumero);
    if (!cDuplicato.isEmpty())
        testo += QLatin1Char('-') + cDuplicato;
    return testo + cSuffisso1 + cSuffisso2;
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
    for (int i = input.size() - 1; i >= 0; --i) {
        if (CarattereVietato(input.at(i))) {
            input.remove(i, 1);
            if (i < pos)
                --pos;
        }
    }
    return Acceptable;
}

} // namespace numeroProtocollo
