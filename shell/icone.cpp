/*
 * Looks up a command key in a fixed table and returns an icon for it. Each table row pairs a
 * desktop-theme icon name with a widget-style pixmap, and the pixmap is used when the theme lacks
 * that name. A key that is not in the table gives a null QIcon. The attachment icon goes through
 * the same theme-then-style lookup.
 */
#include "shell/icone.h"

#include <QApplication>
#include <QStyle>

namespace shell {

namespace {

// One table row: the command key, which must match exactly and with the same letter case, the
// theme icon name, and the style pixmap to fall back on.
struct Icona {
    const char* chiave;
    const char* tema;
    QStyle::StandardPixmap stile;
};

// Several rows share a theme name or fallback, for example "Protocollo" and "Protocollo800". The
// lookup stops at the first matching key, so a row repeating an earlier key would never be
// reached.
constexpr Icona kIcone[] = {
    {"Nuovo", "document-new", QStyle::SP_FileIcon},
    {"Apri", "document-open", QStyle::SP_DialogOpenButton},
    {"ChiudiProtocollo", "document-close", QStyle::SP_DialogCloseButton},
    {"Elimina", "edit-delete", QStyle::SP_TrashIcon},
    {"Proprieta", "document-properties", QStyle::SP_FileDialogInfoView},
    {"Esci", "application-exit", QStyle::SP_DialogCloseButton},
    {"Configurazione", "preferences-system", QStyle::SP_FileDialogDetailedView},
    {"Indirizzi", "x-office-address-book", QStyle::SP_DirHomeIcon},
    {"Protocollo", "folder-documents", QStyle::SP_DirIcon},
    {"Protocollo800", "folder-documents", QStyle::SP_DirIcon},
    {"GestionePassword", "dialog-password", QStyle::SP_DialogApplyButton},
    {"VerificaSequenza", "view-sort-ascending", QStyle::SP_ArrowDown},
    {"Classificazioni", "view-list-tree", QStyle::SP_FileDialogListView},
    {"ChiaviDiRicerca", "edit-find", QStyle::SP_FileDialogContentsView},
    {"DestinatariInterni", "system-users", QStyle::SP_DirHomeIcon},
    {"DescrizioniFrequenti", "format-justify-left", QStyle::SP_FileDialogDetailedView},
    {"StampaProtocollo", "document-print", QStyle::SP_FileIcon},
    {"CopiaArchiviQo", "drive-harddisk", QStyle::SP_DriveHDIcon},
    {"CopiaDiSicurezza", "document-save", QStyle::SP_DialogSaveButton},
    {"RipristinoCopia", "document-revert", QStyle::SP_BrowserReload},
    {"ConfigurazioneRete", "network-server", QStyle::SP_DriveNetIcon},
    {"Aggiornamento", "system-software-update", QStyle::SP_BrowserReload},
    {"ServizioAssistenza", "help-contents", QStyle::SP_MessageBoxQuestion},
    {"TeleAssistenza", "preferences-desktop-remote-desktop", QStyle::SP_ComputerIcon},
    {"AccountUtenti", "system-users", QStyle::SP_DirHomeIcon},
    {"CambioPassword", "dialog-password", QStyle::SP_DialogApplyButton},
    {"Guida", "help-contents", QStyle::SP_DialogHelpButton},
    {"Internet", "internet-web-browser", QStyle::SP_DriveNetIcon},
    {"E-Mail", "mail-message-new", QStyle::SP_FileIcon},
    {"Upgrade", "view-history", QStyle::SP_FileDialogInfoView},
    {"ElencoTutorial", "help-contents", QStyle::SP_DialogHelpButton},
    {"Informazioni", "help-about", QStyle::SP_MessageBoxInformation},
};

QIcon DaTema(const char* tema, QStyle::StandardPixmap stile)
{
    // QIcon::fromTheme returns the second argument when the current theme has no icon of that
    // name. The style is read from QApplication on each call, so a QApplication must already
    // exist.
    return QIcon::fromTheme(QString::fromLatin1(tema), QApplication::style()->standardIcon(stile));
}

} // namespace

QIcon IconaVoce(const QString& chiave)
{
    // Linear scan with a case-sensitive comparison, so "apri" finds nothing while "Apri" does.
    for (const Icona& icona : kIcone)
        if (chiave == QLatin1String(icona.chiave))
            return DaTema(icona.tema, icona.stile);
    // A default-constructed QIcon, which is null; callers can test isNull() to see that the key
    // has no icon.
    return {};
}

QIcon IconaAllegato()
{
    return DaTema("mail-attachment", QStyle::SP_FileLinkIcon);
}

} // namespace shell
