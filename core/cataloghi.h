#pragma once

// The catalogue of the archives ("CatalogoProtocolli", table ElencoProtocolli) rebuilt from the
// archive folders, for a data folder that had no catalogue.
namespace mCataloghi {

// Builds the catalogue's structure, opens "dbCatalogoProtocolli" through the shell, rebuilds the
// rows and closes the catalogue again.
void AggiornaCatalogo();

// Replaces every row of ElencoProtocolli by one row per entry of the archives folder (folder table
// entry 4), folders and plain files alike, in name order (without regard to case), skipping names that begin with "." or end
// in ".BAK" (a deleted archive): code the name in upper case, description "Archivio dimostrativo",
// sort key "ARCHIVIODIMOSTRATIVO". The delete and the inserts are one transaction on
// "dbCatalogoProtocolli", which must be open: a failure leaves the catalogue as it was and is
// rethrown (db::Error). A name longer than the 10 characters of a code is left out and reported in
// the message box.
void RicostruisciCatalogo();

} // namespace mCataloghi
