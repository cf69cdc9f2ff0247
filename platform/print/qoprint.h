#pragma once

// QOPrint, the print engine: one object per print job. The caller sets the job up, declares a page
// template (header and footer repeated on every page) and its columns, starts the job with
// IniziaStampa (where the user chooses preview, printer, PDF file or export table), feeds texts,
// cells and lines row by row while polling Annullato, and ends with Fine, which produces the chosen
// output. Positions and sizes are millimetres from the top-left corner of an A4 sheet, font sizes
// points. "[.PAGINA.]" in a printed text becomes the page number.
//
// Before a successful start only the set-up, the template, the font and the export declarations
// count; after a refused start or after Fine every call is ignored, so a caller that goes on after
// a refusal prints nothing.

#include "platform/print/export_table.h"
#include "platform/print/output_choice.h"
#include "platform/print/page_layout.h"

#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

class QOPrint;

// The font object of QOPrint::Carattere: what it is given applies to what is fed next.
class QOPrintFont {
public:
    QString Name() const;
    void Name(const QString& name); // "Arial", "Times New Roman" and "Courier New" print in Liberation faces
    double Size() const;
    void Size(double points);
    bool Bold() const;
    void Bold(bool bold);

private:
    friend class QOPrint;
    explicit QOPrintFont(qoprint::PageLayout& layout) : layout_(layout) {}

    qoprint::PageLayout& layout_;
};

class QOPrint {
public:
    QOPrint();
    ~QOPrint();
    QOPrint(const QOPrint&) = delete;
    QOPrint& operator=(const QOPrint&) = delete;

    // Set-up, before IniziaStampa.
    void Proprietario(QWidget* window); // owner of the engine's dialogs; not owned
    void EsportazioneAttiva(bool active); // the job also collects an export table
    void NomeDocumento(const QString& name); // proposed file name of the PDF or export
    void Orientamento(int orientation); // 1 portrait, 2 landscape
    // Column `number` (from 1) at `left` mm, `width` mm wide; alignment 1 left, 2 right, 3 centred.
    void Colonna(int number, double left, double width, int alignment);
    // The lowest line a body row may reach; a row that does not fit starts a new page.
    void FineCorpo(double y);

    // Page template: what is fed between InizioIntestazione and FineIntestazione heads every page
    // from the top margin down; what is fed between InizioPiede and FinePiede ends at the bottom
    // margin of every page. NuovoModello drops the previous template.
    void NuovoModello();
    void InizioIntestazione();
    void FineIntestazione();
    void InizioPiede();
    void FinePiede();

    QOPrintFont& Carattere() { return font_; }

    // Content: recorded inside a template part, printed after a successful start.
    // Text on the current line (y 0) or on the line moved to y. Placement: 0 where the line's last
    // text ended, 1 starting at x, 2 ending at x, 5 ending at the right margin, 6 centred on the page.
    // aCapo ends the line, printing the pending cells with it.
    void Testo(const QString& text, int placement, double y, double x, bool aCapo);
    // The column's text on the current line, printed with the line; words wrap at the column's width
    // and CR LF starts a new line inside the cell. Every cell wraps: `option` is accepted as given.
    void Cella(int column, const QString& text, bool option = false);
    // Prints the pending cells; the next line begins.
    void FineRiga();
    // A thin line from (x1, y1) to (x2, y2), or with `rectangle` the rectangle they span.
    void Linea(double x1, double y1, double x2, double y2, bool rectangle);
    // The picture of `path` at (x, y); a width and height of 0 give its own size. False when the file
    // cannot be read as a picture (nothing is drawn).
    bool Immagine(double x, double y, const QString& path, double width, double height);

    // Export table: the flag and number of a column are accepted as given; the format (0 text,
    // 1 code, 4 date) does not change a CSV. A declared column is written in every row.
    void ColonnaEsportazione(int column, bool flag, int number, int format);
    void CampoEsportazione(int column, const QString& text);
    void RigaEsportazione();

    // Asks the user how the job is produced. The four numbers are margins in millimetres (top, left,
    // right, bottom; 0 or less: the engine's own, 10 mm); they bind where the header starts, where a
    // line starts at the cursor, the right margin and the lowest body line. False when the user gives
    // up (or the job was started before): the caller prints nothing.
    bool IniziaStampa(const QString& title, int top, int left, int right, int bottom, int totalRows);
    // True shows a progress window with a cancel button for the rows of the job.
    void OpzioneAvvio(bool showProgress);
    // The first body line of each page, below the header.
    void InizioCorpo(double y);
    void Avanzamento(int rowsDone);
    // The user stopped the job in the progress window: the caller feeds no more rows.
    bool Annullato() const;

    // Ends the job with what was fed (also after a stop): writes the PDF or the export table, prints,
    // or shows the preview. False when nothing was produced; Errore then tells why, unless the job had
    // not started.
    bool Fine();
    QString Errore() const { return error_; }

private:
    enum class State { Setup, Running, Refused, Ended };

    bool accepting() const;

    qoprint::PageLayout layout_;
    QOPrintFont font_{layout_};
    qoprint::ExportTable export_;
    QPointer<QWidget> owner_;
    bool exportActive_ = false;
    QString documentName_;
    QString title_;
    qoprint::Orientation orientation_ = qoprint::Orientation::Portrait;
    State state_ = State::Setup;
    qoprint::OutputChoice output_;
    int totalRows_ = 0;
    QPointer<QProgressDialog> progress_;
    bool cancelled_ = false; // kept when the progress window closes
    QString error_;
};
