/*
 * A QTranslator subclass that answers Qt's lookups from a fixed table of Italian texts keyed by
 * their English source. It answers only for contexts whose class name begins with one of four
 * print-dialog prefixes. InstallaTraduzioneDialoghi creates one, parents it to the given object
 * and installs it for the whole application. For anything it leaves empty, the lookup falls
 * through to the other installed translators.
 */
#include "platform/print/traduzione.h"

#include <QCoreApplication>
#include <QHash>
#include <QTranslator>

namespace qoprint {

namespace {

// The dialogs' texts by their English source; the contexts are the print support's own classes.
class TraduzioneDialoghi : public QTranslator
{
public:
    using QTranslator::QTranslator;

    // The translator loads no catalogue file, so it reports itself as non-empty to be consulted at
    // all.
    bool isEmpty() const override { return false; }

    QString translate(const char* contesto, const char* testo, const char* /*disambiguazione*/,
                      int /*n*/) const override
    {
        // This function-local static is built on the first lookup and only read afterwards.
        static const QHash<QByteArray, QString> testi{
            {"Pages", QStringLiteral("Pagine")},
            {"Double Sided Printing", QStringLiteral("Stampa fronte-retro")},
            {"Long side binding", QStringLiteral("Rilegatura sul lato lungo")},
            {"Short side binding", QStringLiteral("Rilegatura sul lato corto")},
            {"Advanced", QStringLiteral("Avanzate")},
            {"Invalid Pages Definition", QStringLiteral("Pagine indicate non valide")},
            {"Please choose a different file name.", QStringLiteral("Scegliere un altro nome di file.")},
            {"Page Setup Conflicts", QStringLiteral("Impostazioni di pagina in conflitto")},
            {"Advanced Option Conflicts", QStringLiteral("Opzioni avanzate in conflitto")},
            {"Duplex Settings Conflicts", QStringLiteral("Impostazioni fronte-retro in conflitto")},
            {"There are conflicts in some options. Please fix them.",
             QStringLiteral("Alcune opzioni sono in conflitto. Correggerle.")},
            {"Please turn one of those options off.", QStringLiteral("Disattivare una delle due opzioni.")},
        };
        // A null context is treated as empty, which matches none of the prefixes.
        const QByteArrayView classe(contesto ? contesto : "");
        if (!classe.startsWith("QPrint") && !classe.startsWith("QPageSetup") && !classe.startsWith("QUnixPrint")
            && !classe.startsWith("QCups"))
            return {};
        // A source text missing from the table gives an empty string through value()'s default.
        return testi.value(QByteArray(testo));
    }
};

} // namespace

void InstallaTraduzioneDialoghi(QObject* proprietario)
{
    // The parent owns the translator; when the translator is destroyed, QTranslator removes itself
    // from the application.
    QCoreApplication::installTranslator(new TraduzioneDialoghi(proprietario));
}

} // namespace qoprint
