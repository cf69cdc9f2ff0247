/*
 * Keeps the four archive operations in a function-local static, first filled with the shell's own,
 * and the free functions forward to it. Installa merges the non-empty members given over a fresh
 * set of defaults, so it also drops any earlier installation. Ripristina puts the defaults back.
 */
#include "maintenance/archivioinlinea.h"

#include "shell/dittainlinea.h"

namespace manutenzione::ArchivioInLinea {
namespace {

Operazioni predefinite() {
  return {
      [] { return mDittaInLinea::Codice; },
      [] { return mDittaInLinea::Descrizione; },
      [] { mDittaInLinea::ChiudiArchivio(true, true); },
      [](const QString& cCodice, const QString& cDescrizione) {
        // The code is set and the description assigned before the archive is opened.
        mDittaInLinea::ImpostaDittaInLinea(cCodice);
        mDittaInLinea::Descrizione = cDescrizione;
        mDittaInLinea::ApriArchivio(true, true, false);
      },
  };
}

Operazioni& correnti() {
  static Operazioni operazioni = predefinite();
  return operazioni;
}

}  // namespace

QString Codice() { return correnti().Codice(); }
QString Descrizione() { return correnti().Descrizione(); }
void Chiudi() { correnti().Chiudi(); }
void Riapri(const QString& cCodice, const QString& cDescrizione) { correnti().Riapri(cCodice, cDescrizione); }

void Installa(Operazioni operazioni) {
  // Starting from the defaults, not from the current set, means that members left empty return to
  // the shell's own even after an earlier Installa.
  Operazioni base = predefinite();
  if (operazioni.Codice) base.Codice = std::move(operazioni.Codice);
  if (operazioni.Descrizione) base.Descrizione = std::move(operazioni.Descrizione);
  if (operazioni.Chiudi) base.Chiudi = std::move(operazioni.Chiudi);
  if (operazioni.Riapri) base.Riapri = std::move(operazioni.Riapri);
  correnti() = std::move(base);
}

void Ripristina() { correnti() = predefinite(); }

}  // namespace manutenzione::ArchivioInLinea
