#pragma once

#include <QDialog>
#include <QRect>
#include <QString>

#include <functional>

class QCheckBox;
class QPushButton;
class QTextBrowser;

// The update-news window: the page "PelvoraLASTUPGRADE.HTM" of the program folder, shown at start
// while it is there. "&Stampa" prints it; closing with "Non mostrare al prossimo avvio" ticked
// deletes the news pages. When they cannot be deleted (an installed program folder is read-only)
// the dismissal is remembered for the user (setting `NovitaNascoste`: the page's size and
// modification time), so the page is not shown again until it changes.
class frmUpgrade : public QDialog
{
    Q_OBJECT
public:
    static inline const QString kPagina = QStringLiteral("PelvoraLASTUPGRADE.HTM");
    static inline const QString kPaginaPrecedente = QStringLiteral("PelvoraUPGRADE.HTM");

    // Where the controls go in an inner area of the given size, all in twips.
    struct Disposizione
    {
        QRect html, chkVisualizza, cmdStampa, cmdChiudi;
    };
    static Disposizione Disponi(int larghezza, int altezza);

    // The news page is in the program folder and the user has not dismissed it.
    static bool DaMostrare();

    // How a news page is deleted (QFile::remove by default; tests run as root); an empty function
    // goes back to the default.
    using Eliminatore = std::function<bool(const QString& percorso)>;
    static void ImpostaEliminatore(Eliminatore eliminatore);

    explicit frmUpgrade(QWidget* parent = nullptr);

    QTextBrowser* html() const { return m_html; }
    QCheckBox* chkVisualizza() const { return m_chkVisualizza; }
    QPushButton* cmdStampa() const { return m_cmdStampa; }
    QPushButton* cmdChiudi() const { return m_cmdChiudi; }

    void done(int esito) override;

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    void Stampa();

    QTextBrowser* m_html = nullptr;
    QCheckBox* m_chkVisualizza = nullptr;
    QPushButton* m_cmdStampa = nullptr;
    QPushButton* m_cmdChiudi = nullptr;
    bool m_scaricata = false;
};
