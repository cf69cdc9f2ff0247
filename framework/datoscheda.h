#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>

class QWidget;

// One data field of a task-panel card: its bound control, its description for messages, its
// kind, length, range and required flag, its value and modified flag, its own check, the
// pick-list that F4 opens, and the decode rule of a code field. The task-panel control
// creates one per field before InizializzaInput; the host binds and describes it there.
//
// Kinds (`Tipo`): 0 text, 1 number, 2 date ("dd/mm/yyyy"), 6 whole-number code, 7 archive code
// (letters A-Z and digits, at most 10).
class DatoScheda : public QObject
{
    Q_OBJECT
public:
    enum TipoDato { kTesto = 0, kNumero = 1, kData = 2, kCodiceNumerico = 6, kCodiceArchivio = 7 };

    explicit DatoScheda(QObject* parent = nullptr);
    ~DatoScheda() override;

    // The bound control: a QLineEdit, QTextEdit / QPlainTextEdit, QCheckBox, QComboBox or QLabel.
    // The object follows its changes (Modificato), catches F4 (the pick-list) and Enter
    // (FuocoInvio) in it, bounds a line edit or a multi-line box to Lunghezza and applies
    // OpzionePassword to a line edit. A line edit bound with a password character keeps it: the
    // field is masked when either asks for it.
    QWidget* Controllo() const { return m_controllo; }
    void setControllo(QWidget* controllo);

    QString Descrizione;
    int Tipo = kTesto;
    int Decimali = 0;
    QVariant ValoreMinimo;        // empty: no bound
    QVariant ValoreMassimo;
    bool Obbligatorio = false;
    bool Modificato = false;
    bool Valido = true;           // the host's own verdict after DatiValidate
    // Options the hosts set on code, key and grid-column fields; stored for the grid wrapper.
    bool OpzioneCodice = false;
    bool OpzioneChiave = false;
    bool OpzioneColonna = true;
    QPointer<QWidget> FuocoInvio; // takes the focus on Enter in the control; a button is also pressed

    int Lunghezza() const { return m_lunghezza; }
    void setLunghezza(int lunghezza);
    bool OpzionePassword() const { return m_password; }
    void setOpzionePassword(bool password);

    // The control's content: the text of a text control (a date as "dd/mm/yyyy" text), the state
    // of a check box. Setting False clears a check box and sets a text control's text to "False";
    // "" empties a text control. Throws std::invalid_argument for a value the control cannot take
    // (a text into a check box) or when no control is bound.
    QVariant Valore() const;
    void setValore(const QVariant& valore);

    // The field's own check, by kind, length, range and required flag; tells the user what is
    // wrong in the program's message box and gives false. The two numbers are not read.
    bool Verifica(int& nParametro1, int& nParametro2);

    // Decode rule: rule name ("VerificaCodice"), connection key, SELECT with "@VALORE",
    // description control, column shown. A non-empty list is stored; an empty one stores nothing.
    // Returns a copy of the stored one (an empty list when none).
    QVariantList ParametriDecodifica(const QVariantList& parametri = {});
    // True when the value is to be looked up now: not for an empty value.
    bool DecodificaAbilitata() const;

    // Binds F4 in the control to the pick-list launcher `cMetodo` of `proprietario`, with the code
    // and description controls. The owner is always the main window, whose launchers are reached
    // by name through shell::ApriElenco; `extra` is always nothing.
    void ImpostaRicerca(QObject* proprietario, const QString& cMetodo, QWidget* objCodice, QWidget* objDescrizione,
                        QObject* extra = nullptr);
    QString MetodoRicerca() const { return m_metodo; }

    // Drops the decode rule and the pick-list binding, with the controls they name, when
    // the host unloads.
    void RilasciaElenchi();

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    void Applica();
    bool Rifiuta(const QString& testo);

    QPointer<QWidget> m_controllo;
    QMetaObject::Connection m_modifica;
    int m_lunghezza = 0;
    bool m_password = false;
    bool m_mascherato = false; // the bound box came with a password character
    QVariantList m_decodifica;
    QString m_metodo;
    QPointer<QWidget> m_codice;
    QPointer<QWidget> m_descrizione;
};
