#pragma once

#include <QString>
#include <QValidator>

#include <cstdint>

namespace db {
class Connection;
}

// The register number as people read it, and the rules of the duplicate mark.
namespace numeroProtocollo {

// Prefisso1, Prefisso2, the number, "-" and the mark when there is one, Suffisso1 and Suffisso2,
// joined without separators; an empty (or null) affix adds nothing. "A/", 12, "B" give "A/12-B".
QString NumeroProtocolloEsteso(const QString& cPrefisso1, const QString& cPrefisso2, long nNumero,
                               const QString& cDuplicato, const QString& cSuffisso1, const QString& cSuffisso2);

// The number of entry `nId` as the register shows it, with the archive's affixes; empty when the
// entry does not exist. Throws db::Error when the archive cannot be read.
QString NumeroDellaVoce(db::Connection& connessione, std::int32_t nId);

// The characters that a file name cannot hold, which the mark box drops as they are typed or pasted.
bool CarattereVietato(QChar carattere);

// A mark that a new entry may take: empty, or not starting with a digit and holding no blank, no
// control character, no "-" followed by a digit and no character that a file name cannot hold.
// Each of these could make the entry's files take the name of another entry's: "1" + "2" and "12",
// "12" + "-1" and the first attachment of 12.
bool SiglaValida(const QString& cDuplicato);

// Why a number or a mark is refused, for the user.
inline constexpr const char* kNumeroDuplicato = "Numero di protocollo duplicato. Impossibile continuare!";
inline constexpr const char* kNumeroNonValido = "Il numero di protocollo deve essere maggiore di zero!";
inline constexpr const char* kSiglaNonValida =
    "Sigla duplicato non valida: non può iniziare con una cifra né contenere spazi, caratteri di controllo, un "
    "trattino seguito da una cifra o i caratteri \" * / : < > ? \\ |";

// The mark box's validator: drops every character that a file name cannot hold.
class ValidatoreSigla : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

} // namespace numeroProtocollo
