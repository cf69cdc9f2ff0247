// The catalogue of archives: opened after its structure is brought up to date, closed only when open.
#include "core/database.h"
#include "core/percorsi.h"
#include "shell/mainmodulo.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

TEST(Catalogo, OpensAfterBuildingItsStructureAndClosesOnlyWhenOpen)
{
    QTemporaryDir dati;
    const QString cartella = dati.path() + QStringLiteral("/");
    qoSistema::Percorso(2, cartella);
    qoSistema::Percorso(11, cartella);

    MainModulo::ChiudiCatalogo(); // nothing open: nothing happens
    MainModulo::ApriCatalogo();
    EXPECT_TRUE(QFile::exists(cartella + QStringLiteral("CatalogoProtocolli.mdb")));
    EXPECT_TRUE(qoGestioneTabelle::DatabaseAperto(QStringLiteral("dbCatalogoProtocolli")));
    MainModulo::ApriCatalogo(); // already open: kept
    EXPECT_TRUE(qoGestioneTabelle::DatabaseAperto(QStringLiteral("dbCatalogoProtocolli")));

    MainModulo::ChiudiCatalogo();
    EXPECT_FALSE(qoGestioneTabelle::DatabaseAperto(QStringLiteral("dbCatalogoProtocolli")));
    MainModulo::ChiudiCatalogo();
    qoSistema::AzzeraPercorsi();
}
