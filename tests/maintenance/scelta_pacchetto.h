#pragma once

// The package a restore is to take, chosen without the engine's dialogs.
#include "core/percorsi.h"
#include "platform/backup/package_chooser.h"

#include <QDir>
#include <QStringList>

// The restore's questions answered: this package (empty: cancel) and every entry of it.
class SceltaPacchetto : public platform::PackageChooser
{
public:
    explicit SceltaPacchetto(QString pacchetto, QStringList* visti = nullptr)
        : m_pacchetto(std::move(pacchetto)), m_visti(visti)
    {
    }
    QString choosePackage(QWidget*, const QString&) override
    {
        // What the engine finds in the restore folder when it asks.
        if (m_visti)
            *m_visti = QDir(qoSistema::Percorso(7)).entryList(QDir::Files, QDir::Name);
        return m_pacchetto;
    }
    QStringList chooseEntries(QWidget*, const platform::PackageContents& contenuto) override
    {
        QStringList nomi;
        for (const auto& voce : contenuto.entries)
            nomi << voce.name;
        return nomi;
    }

private:
    QString m_pacchetto;
    QStringList* m_visti;
};
