#pragma once

#include <QString>

class QDialog;
class QGroupBox;
class QLineEdit;
class QWidget;

// Pieces shared by the small card windows of the archives (login, reserved documents, new archive,
// deletion): a window with one input card and no list.
namespace schedaArchivio {

// The input card "corInput"(0) of `host`, titled `titolo`, on a light grey background.
QGroupBox* CorniceInput(QWidget* host, const QString& titolo);

// A password box: "*" for each character, Arial 12 bold.
QLineEdit* CasellaPassword(QWidget* cornice, const QString& nome);

// Shows the dialog modal and returns when it has closed; the dialog is destroyed afterwards.
void EseguiModale(QDialog* dialogo);

} // namespace schedaArchivio
