#pragma once

#include <QString>

class QWidget;

// One page from a scanner into a bitmap file, through SANE's scanimage (started with an argument
// list, never through a shell). The page is scanned in colour at 142 dpi and written as an
// uncompressed 24-bit bottom-up BMP with 5600 pixels per metre, which the PDF writer reads and the
// register places at 56 pixels per centimetre on an A4 page.
class QOScanner
{
public:
    enum Errore {
        Nessuno = 0,
        ProgrammaMancante = 1,  // scanimage is not installed
        ScannerNonRisponde = 2, // no scanner answered, or the scan failed or ran out of time
        ImmagineNonValida = 3,  // the scan gave no picture
        BitmapNonScritta = 4,   // the bitmap file could not be written
        Annullata = 5,          // the user stopped the scan
    };

    // SANE device name (as "scanimage -L" lists it); empty: SANE's default device. The program
    // takes it from its settings.
    QString Dispositivo;

    // Scans one page into `percorsoBitmap`. `errore` becomes Nessuno on success, another Errore
    // value otherwise, leaving any earlier file at `percorsoBitmap` as it was. With an owner
    // window a waiting dialog with "Annulla" is shown over it while the scanner works; pending
    // window events are processed meanwhile.
    void Acquisisci(QWidget* finestraPadre, const QString& percorsoBitmap, int& errore);
};
